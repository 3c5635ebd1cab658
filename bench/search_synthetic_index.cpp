#include "bench/search_synthetic_index.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const kTop[] = {"Windows",     "Program Files", "Program Files (x86)",
                            "ProgramData", "Users",         "Users",
                            "Users",       "Games",         "Work",
                            "Backup"};
const char* const kUsers[] = {"Anna", "mikko", "Administrator", "Public", "J.Virtanen"};
const char* const kUserFolders[] = {"Documents", "Pictures", "Music",          "Videos",
                                    "Downloads", "Desktop",  "AppData\\Local", "AppData\\Roaming"};
const char* const kFolders[] = {"System32",
                                "drivers",
                                "en-US",
                                "Microsoft",
                                "Temp",
                                "cache",
                                "Fonts",
                                "WinSxS",
                                "Assets",
                                "Textures",
                                "Levels",
                                "src",
                                "lib",
                                "include",
                                "node_modules",
                                "Backup 2019",
                                "New Folder",
                                "New Folder (2)",
                                "Project X",
                                "Reports",
                                "old",
                                "Archive",
                                "Setup",
                                "Common Files",
                                "Mozilla",
                                "Google",
                                "Chrome",
                                "User Data",
                                "Default",
                                "Extensions",
                                "Logs",
                                "Data",
                                "bin",
                                "obj",
                                "Release",
                                "Debug",
                                "Resources",
                                "Images",
                                "Icons",
                                "Sounds",
                                "Music Collection",
                                "Albums",
                                "Invoices 2020",
                                "Tax",
                                "Scans",
                                "Camera Roll",
                                "Screenshots",
                                "Steam",
                                "steamapps",
                                "common",
                                "Packages",
                                "Installer",
                                "Prefetch",
                                "Help",
                                "Locale",
                                "fi-FI",
                                "x64",
                                "x86",
                                "tools"};
const char* const kNames[] = {
    "setup",    "readme",    "Report",  "IMG",           "DSC",    "track", "Invoice", "config",
    "kernel32", "user32",    "msvcrt",  "index",         "main",   "utils", "Thumbs",  "desktop",
    "license",  "CHANGELOG", "notes",   "Meeting notes", "budget", "photo", "Scan",    "Song",
    "Movie",    "level",     "texture", "shader",        "font",   "icon",  "update",  "patch",
    "data",     "save",      "profile", "cache",         "log",    "temp",  "Copy of"};

// Names of a Japanese machine, in code page 932 (many second bytes are
// 'A'-'Z' or 0x5C):
// 新しいフォルダー 写真 仕事 表計算 ソフト プロジェクト 資料 会議 旅行 北海道 京都 予定表
// 能力開発 十月 ダウンロード 音楽 動画 バックアップ 設定 ゲーム ﾃﾞｰﾀ 年賀状 学校 アルバム
const char* const kJaFolders[] = {
    "\x90\x56\x82\xB5\x82\xA2\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B",
    "\x8E\xCA\x90\x5E",
    "\x8E\x64\x8E\x96",
    "\x95\x5C\x8C\x76\x8E\x5A",
    "\x83\x5C\x83\x74\x83\x67",
    "\x83\x76\x83\x8D\x83\x57\x83\x46\x83\x4E\x83\x67",
    "\x8E\x91\x97\xBF",
    "\x89\xEF\x8B\x63",
    "\x97\xB7\x8D\x73",
    "\x96\x6B\x8A\x43\x93\xB9",
    "\x8B\x9E\x93\x73",
    "\x97\x5C\x92\xE8\x95\x5C",
    "\x94\x5C\x97\xCD\x8A\x4A\x94\xAD",
    "\x8F\x5C\x8C\x8E",
    "\x83\x5F\x83\x45\x83\x93\x83\x8D\x81\x5B\x83\x68",
    "\x89\xB9\x8A\x79",
    "\x93\xAE\x89\xE6",
    "\x83\x6F\x83\x62\x83\x4E\x83\x41\x83\x62\x83\x76",
    "\x90\xDD\x92\xE8",
    "\x83\x51\x81\x5B\x83\x80",
    "\xC3\xDE\xB0\xC0",
    "\x94\x4E\x89\xEA\x8F\xF3",
    "\x8A\x77\x8D\x5A",
    "\x83\x41\x83\x8B\x83\x6F\x83\x80"};
// デスクトップ ドキュメント ピクチャ ミュージック ビデオ
const char* const kJaUserFolders[] = {
    "\x83\x66\x83\x58\x83\x4E\x83\x67\x83\x62\x83\x76",
    "\x83\x68\x83\x4C\x83\x85\x83\x81\x83\x93\x83\x67", "\x83\x73\x83\x4E\x83\x60\x83\x83",
    "\x83\x7E\x83\x85\x81\x5B\x83\x57\x83\x62\x83\x4E", "\x83\x72\x83\x66\x83\x49"};
// 請求書 議事録 見積書 報告書 写真 テスト アイス カメラ てがみ ﾄﾗﾍﾞﾙ ｱﾙﾊﾞﾑ 表 ソース メモ 予算
// 会議資料 地図 履歴書 説明書 ゆかた
const char* const kJaNames[] = {"\x90\xBF\x8B\x81\x8F\x91", "\x8B\x63\x8E\x96\x98\x5E",
                                "\x8C\xA9\x90\xCF\x8F\x91", "\x95\xF1\x8D\x90\x8F\x91",
                                "\x8E\xCA\x90\x5E",         "\x83\x65\x83\x58\x83\x67",
                                "\x83\x41\x83\x43\x83\x58", "\x83\x4A\x83\x81\x83\x89",
                                "\x82\xC4\x82\xAA\x82\xDD", "\xC4\xD7\xCD\xDE\xD9",
                                "\xB1\xD9\xCA\xDE\xD1",     "\x95\x5C",
                                "\x83\x5C\x81\x5B\x83\x58", "\x83\x81\x83\x82",
                                "\x97\x5C\x8E\x5A",         "\x89\xEF\x8B\x63\x8E\x91\x97\xBF",
                                "\x92\x6E\x90\x7D",         "\x97\x9A\x97\xF0\x8F\x91",
                                "\x90\xE0\x96\xBE\x8F\x91", "\x82\xE4\x82\xA9\x82\xBD"};
// 田中 佐藤 鈴木 やまだ
const char* const kJaUsers[] = {"\x93\x63\x92\x86", "\x8D\xB2\x93\xA1", "\x97\xE9\x96\xD8",
                                "\x82\xE2\x82\xDC\x82\xBE"};
// 北海道 京都
const char* const kJaPlaces[] = {"\x96\x6B\x8A\x43\x93\xB9", "\x8B\x9E\x93\x73"};

struct Ending {
    const char* Text;
    int Weight;
    double MedianKiB;
};

const Ending kEndings[] = {
    {".dll", 100, 300},   {".txt", 60, 4},    {".jpg", 60, 2500}, {".JPG", 20, 3000},
    {".png", 50, 60},     {".xml", 40, 8},    {".exe", 30, 900},  {".htm", 25, 20},
    {".js", 40, 30},      {".css", 15, 10},   {".ini", 20, 2},    {".log", 25, 50},
    {".mp3", 30, 5000},   {".wav", 8, 20000}, {".gif", 15, 30},   {".bmp", 6, 800},
    {".zip", 10, 20000},  {".rar", 4, 50000}, {".avi", 4, 90000}, {".mpg", 2, 60000},
    {".mov", 2, 80000},   {".pdf", 20, 700},  {".doc", 15, 100},  {".cab", 8, 3000},
    {".sys", 10, 200},    {".h", 25, 10},     {".cpp", 15, 20},   {".iso", 1, 700000},
    {".vhd", 1, 2000000}, {".tif", 3, 12000}, {".psd", 2, 40000}, {".it", 1, 400},
    {".dat", 20, 1000},   {".tmp", 10, 100},  {".lnk", 15, 2},    {"", 8, 50},
};

}  // namespace

bool WriteSyntheticIndex(const char* path, long long lines, unsigned seed, bool japanese) {
    FILE* file = fopen(path, "wb");
    if (file == nullptr) return false;
    std::mt19937 random(seed);
    std::vector<int> endingPick;
    for (size_t i = 0; i < sizeof kEndings / sizeof kEndings[0]; ++i)
        for (int w = 0; w < kEndings[i].Weight; ++w) endingPick.push_back(static_cast<int>(i));
    std::lognormal_distribution<double> spread(0.0, 1.6);
    auto pick = [&](auto& table) { return table[random() % (sizeof table / sizeof table[0])]; };
    // On a Japanese machine the system's folders keep their English names;
    // the users' own are often Japanese.
    auto pickOr = [&](auto& table, auto& japaneseTable, unsigned percent) {
        return japanese && random() % 100 < percent ? pick(japaneseTable) : pick(table);
    };

    std::string out;
    out.reserve(1 << 21);
    std::string p;
    bool ok = true;
    for (long long n = 0; n < lines; ++n) {
        uint32_t size = 0;
        p = random() % 5 == 0 ? "d:" : "c:";
        const unsigned roll = random() % 1000;
        if (roll < 2) {  // a holiday picture or film
            p += "\\Users\\";
            p += pickOr(kUsers, kJaUsers, 50);
            p += "\\Pictures\\Holiday ";
            p += std::to_string(2005 + random() % 20);
            p += japanese       ? std::string(" ") + pick(kJaPlaces)
                 : random() % 2 ? " Lapland"
                                : " in Rome";
            char name[40];
            const unsigned kind = random() % 10;
            snprintf(name, sizeof name, "\\IMG_%04u%s", static_cast<unsigned>(random() % 10000),
                     kind < 7   ? ".JPG"
                     : kind < 9 ? ".png"
                                : ".MOV");
            p += name;
            size = static_cast<uint32_t>(300000 + random() % 8000000);
        } else {
            const char* top = pick(kTop);
            p += "\\";
            p += top;
            if (strcmp(top, "Users") == 0) {
                p += "\\";
                p += pickOr(kUsers, kJaUsers, 50);
                p += "\\";
                p += pickOr(kUserFolders, kJaUserFolders, 50);
            }
            const unsigned depth = 2 + random() % 7;
            for (unsigned d = 0; d < depth; ++d) {
                p += "\\";
                p += pickOr(kFolders, kJaFolders, 35);
            }
            if (random() % 7 == 0) {  // a folder entry
                p += "\\";
                p += pickOr(kFolders, kJaFolders, 35);
            } else {
                const Ending& e = kEndings[endingPick[random() % endingPick.size()]];
                p += "\\";
                p += pickOr(kNames, kJaNames, 40);
                if (random() % 2) p += (random() % 3 ? "_" : " ") + std::to_string(random() % 3000);
                p += e.Text;
                // The index keeps the low 32 bits of a size.
                const double bytes = e.MedianKiB * 1024.0 * spread(random);
                size = static_cast<uint32_t>(static_cast<uint64_t>(bytes));
            }
        }
        char digits[12];
        snprintf(digits, sizeof digits, "%.8x ", size);
        out += digits;
        for (char c : p) out += c == ' ' ? '?' : c;
        out += "\r\n";
        if (out.size() >= (1 << 20)) {
            ok = ok && fwrite(out.data(), 1, out.size(), file) == out.size();
            out.clear();
        }
    }
    ok = ok && fwrite(out.data(), 1, out.size(), file) == out.size();
    return fclose(file) == 0 && ok;
}
