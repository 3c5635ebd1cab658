// Times the real search window from Enter to the summary, on the index of a
// whole machine in the current folder, with the found list filled both ways
// in turn in one run: the old way (each entry added as it is found, the list
// box placing it) and the new (all at once when the search ends, in the
// proven order). Windows (or Wine) only, with a display.
//
//   search_window_bench [--lines N] [--rounds R]
//
// Writes index.txt (N lines, 2,000,000 unless told; see machine_index.h)
// when the folder has none. Prints, per query, the median and best of R
// rounds of each way: to the summary (the search handler returned: list
// filled, summary written) and to the window painted as well.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/machine_index.h"
#include "framework/controls.h"
#include "platform/code_page.h"
#include "resources/resource.h"
#include "tests/support/modal_driver.h"
#include "ui/SearchDlg.h"
#include "ui/found_list_fill_win32.h"

namespace {

class BenchSearchDlg : public CSearchDlg {
public:
    using CSearchDlg::EntryAt;
    using CSearchDlg::FillBySortedInsertion;
};

struct Case {
    const char* Name;
    const char* Query;
};

const Case kCases[] = {
    {"no_hit", "zzzzqqq"}, {"changelog", "changelog"}, {"python3", "python3"},
    {"lib", "lib"},        {"everything", ""},
};

double Now() {
    LARGE_INTEGER frequency, count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

struct Timing {
    double ToSummary;
    double ToPainted;
};

// One search from Enter, as the window's OK command.
Timing Search(HWND dialog) {
    const double start = Now();
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    const double summary = Now();
    RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
    return {summary - start, Now() - start};
}

// Each item's text and the number of the search's entry behind it.
struct Listed {
    std::vector<std::string> Texts;
    std::vector<size_t> Entries;
    bool operator==(const Listed& other) const {
        return Texts == other.Texts && Entries == other.Entries;
    }
};

Listed ReadList(HWND dialog, const BenchSearchDlg& window) {
    CListBox list;
    list.Attach(GetDlgItem(dialog, IDC_FOUND_LIST));
    Listed listed;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString text;
        list.GetText(i, text);
        listed.Texts.push_back(text.GetString());
        listed.Entries.push_back(window.EntryAt(i));
    }
    return listed;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Best(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

struct Result {
    int Found = -1;
    bool Same = false;
    std::vector<double> Summary[2], Painted[2];  // [0] old way, [1] new way
};

void RunCases(HWND dialog, BenchSearchDlg& window, int rounds, std::vector<Result>& results,
              double& firstCheck) {
    // What the first search that finds anything does once: measure the
    // locale's character weights and hold the order against the list box.
    CListBox list;
    list.Attach(GetDlgItem(dialog, IDC_FOUND_LIST));
    list.SetRedraw(false);  // as during a search
    const double start = Now();
    KeyOrderHolds(list);
    firstCheck = Now() - start;
    list.SetRedraw(true);
    for (const Case& c : kCases) {
        Result result;
        SetDlgItemTextA(dialog, IDC_QUERY, c.Query);
        // Warm: the index in the page cache, the list's one-time check done.
        Listed listed[2];
        for (int way = 0; way < 2; ++way) {
            window.FillBySortedInsertion = way == 0;
            Search(dialog);
            listed[way] = ReadList(dialog, window);
        }
        result.Same = listed[0] == listed[1];
        result.Found = static_cast<int>(listed[1].Texts.size());
        for (int round = 0; round < rounds; ++round) {
            // Each way in turn, each after a search of its own that listed
            // the same, as when the user searches again.
            for (int step = 0; step < 2; ++step) {
                const int way = (round + step) % 2;
                window.FillBySortedInsertion = way == 0;
                Search(dialog);
                const Timing timing = Search(dialog);
                result.Summary[way].push_back(timing.ToSummary);
                result.Painted[way].push_back(timing.ToPainted);
            }
        }
        results.push_back(result);
    }
}

long long CountLines(const char* path) {
    FILE* file = fopen(path, "rb");
    if (file == nullptr) return -1;
    static char buffer[1 << 16];
    long long lines = 0;
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0)
        lines += std::count(buffer, buffer + got, '\n');
    fclose(file);
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    long long lines = 2000000;
    int rounds = 7;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--lines") == 0 && i + 1 < argc) {
            lines = atoll(argv[++i]);
        } else if (strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = atoi(argv[++i]);
        } else {
            fprintf(stderr, "usage: search_window_bench [--lines N] [--rounds R]\n");
            return 2;
        }
    }
    if (rounds < 1) rounds = 1;
    UseAnsiCodePage();

    const long long present = CountLines("index.txt");
    if (present < 0) {
        const double start = Now();
        if (!WriteMachineIndex("index.txt", lines)) {
            fprintf(stderr, "cannot write index.txt of %lld lines here\n", lines);
            return 1;
        }
        printf("wrote index.txt, %lld lines, in %.1f s\n", lines, (Now() - start) / 1000);
    } else {
        printf("index.txt here: %lld lines\n", present);
    }

    BenchSearchDlg window;
    std::vector<Result> results;
    double firstCheck = 0;
    ModalDriver driver;
    driver.WaitFor("shown", [](HWND d) { return IsWindowVisible(d) && IsZoomed(d); })
        .Do("search", [&](HWND d) {
            RunCases(d, window, rounds, results, firstCheck);
            PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
        });
    driver.Run(window, 3600000);
    if (!driver.FailedStep.empty() || results.size() != sizeof kCases / sizeof kCases[0]) {
        fprintf(stderr, "the window did not run: %s\n", driver.FailedStep.c_str());
        return 1;
    }

    printf("\nEnter to summary (and to the window painted), ms: median and best of %d rounds\n",
           rounds);
    printf("%-12s %8s %16s %16s %7s %16s %16s %7s %5s\n", "query", "found", "old median/best",
           "new median/best", "ratio", "old painted", "new painted", "ratio", "same");
    std::vector<std::string> machine;
    bool allSame = true;
    for (size_t i = 0; i < results.size(); ++i) {
        const Result& r = results[i];
        const double oldSummary = Median(r.Summary[0]), newSummary = Median(r.Summary[1]);
        const double oldPainted = Median(r.Painted[0]), newPainted = Median(r.Painted[1]);
        char oldText[32], newText[32], oldPaint[32], newPaint[32];
        snprintf(oldText, sizeof oldText, "%.1f/%.1f", oldSummary, Best(r.Summary[0]));
        snprintf(newText, sizeof newText, "%.1f/%.1f", newSummary, Best(r.Summary[1]));
        snprintf(oldPaint, sizeof oldPaint, "%.1f/%.1f", oldPainted, Best(r.Painted[0]));
        snprintf(newPaint, sizeof newPaint, "%.1f/%.1f", newPainted, Best(r.Painted[1]));
        printf("%-12s %8d %16s %16s %6.1fx %16s %16s %6.1fx %5s\n", kCases[i].Name, r.Found,
               oldText, newText, oldSummary / newSummary, oldPaint, newPaint,
               oldPainted / newPainted, r.Same ? "yes" : "NO");
        char line[256];
        snprintf(line, sizeof line,
                 "case=%s found=%d old_ms=%.1f new_ms=%.1f ratio=%.2f old_painted_ms=%.1f "
                 "new_painted_ms=%.1f painted_ratio=%.2f same=%s",
                 kCases[i].Name, r.Found, oldSummary, newSummary, oldSummary / newSummary,
                 oldPainted, newPainted, oldPainted / newPainted, r.Same ? "yes" : "no");
        machine.push_back(line);
        allSame = allSame && r.Same;
    }
    printf(
        "old: each entry added as found (LB_ADDSTRING into the sorted list); new: all at once "
        "in the proven order\n\n");
    for (const std::string& line : machine) printf("%s\n", line.c_str());
    printf("first_check_ms=%.1f\n", firstCheck);
    return allSame ? 0 : 1;
}
