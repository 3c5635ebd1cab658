#include "search/search_run.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "index/index_in_progress.h"
#include "index/index_reader.h"
#include "search/filters.h"
#include "search/fold.h"
#include "search/search_pass.h"

char QueryText[kQueryTextSize];

const char kSummaryFormat[] = "Found %d results. Database contains total %d files.";
// The Finnish half spells a with diaeresis and o with diaeresis as Latin-1 bytes.
const char kIndexMissingText[] =
    "Index not found, Build index first! -- Indeksi\xE4 ei l\xF6ydy, rakennuta indeksi ensiksi!";

namespace {

// The index; or, while this process builds the first one, the lines that
// build has written so far.
bool OpenIndex(IndexReader& reader, const char* indexFile) {
    if (reader.Open(indexFile)) return true;
    const std::string building = IndexInProgress(indexFile);
    if (!building.empty() && reader.Open(building.c_str())) return true;
    return reader.Open(indexFile);  // the build may just have put it in place
}

}  // namespace

void RunSearch(SearchView& view, int typeFilter, int sizeFilter, int resultLimit,
               const char* indexFile) {
    view.EnableSearchButton(false);
    view.ClearFoundList();
    // The buffer is filled from outside; never read past its end.
    QueryText[kQueryTextSize - 1] = '\0';
    if (QueryText[0] == '\0') strcpy(QueryText, kEveryTextQuery);

    IndexReader reader;
    if (!OpenIndex(reader, indexFile)) {
        view.ShowMessage(kIndexMissingText);
        view.EnableSearchButton(true);
        return;
    }
    FoldName(QueryText);

    const SearchCounts counts =
        SearchIndex(reader, view, QueryText, typeFilter, sizeFilter, resultLimit);
    view.EndFoundList();
    // A count past what an int holds is shown as the largest one it holds.
    const int total = counts.Total > INT32_MAX ? INT32_MAX : static_cast<int>(counts.Total);
    char summary[128];
    snprintf(summary, sizeof summary, kSummaryFormat, counts.Results, total);
    view.SetStatusText(summary);

    reader.Close();
    view.EnableSearchButton(true);
}
