#include "bench/machine_index.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

// What a folder holds; each kind lists its own entries.
enum Kind {
    kFile,
    kWindowsRoot,
    kWindows,
    kSystem32,
    kWinSxS,
    kAssembly,
    kProgramFiles,
    kProgram,
    kWindowsUsers,
    kAppData,
    kLinuxRoot,
    kUsr,
    kUsrLib,
    kSitePackages,
    kPyPackage,
    kPyCache,
    kDistInfo,
    kPyStdlib,
    kLibs,
    kShare,
    kDocs,
    kDocPackage,
    kLocales,
    kLocale,
    kMessages,
    kMan,
    kManSection,
    kIcons,
    kIconTheme,
    kIconSize,
    kIconContext,
    kFonts,
    kInclude,
    kIncludeLinux,
    kNetfilter,
    kHeaders,
    kEtc,
    kVar,
    kBin,
    kHome,
    kUser,
    kDocuments,
    kPictures,
    kPhotoFolder,
    kMusic,
    kAlbum,
    kProjects,
    kProject,
    kGitObjects,
    kGitFan,
    kSource,
    kNodeModules,
    kNodePackage,
    kPackageFiles,
    kVenv,
    kCache,
    kCacheFan,
    kProc,
    kProcess,
    kSys,
    kDevice,
    kEmpty,
};

struct Entry {
    std::string Name;
    Kind Holds;  // kFile for a file
    uint32_t Size;
};

struct Folder {
    std::string Path;
    Kind Holds;
    uint32_t Seed;
    int Level;  // depth below the folder that started its kind
};

template <size_t N>
const char* Pick(std::mt19937& random, const char* const (&table)[N]) {
    return table[random() % N];
}

const char* const kPackages[] = {
    "numpy",
    "scipy",
    "pandas",
    "matplotlib",
    "django",
    "flask",
    "jinja2",
    "markupsafe",
    "werkzeug",
    "click",
    "requests",
    "urllib3",
    "certifi",
    "idna",
    "six",
    "yaml",
    "pygments",
    "docutils",
    "sphinx",
    "babel",
    "lxml",
    "cryptography",
    "cffi",
    "pycparser",
    "gi",
    "dbus",
    "apt",
    "debian",
    "setuptools",
    "pkg_resources",
    "pip",
    "wheel",
    "attr",
    "packaging",
    "pyparsing",
    "dateutil",
    "pytz",
    "chardet",
    "html5lib",
    "bs4",
    "PIL",
    "serial",
    "psutil",
    "paramiko",
    "nacl",
    "bcrypt",
    "jwt",
    "oauthlib",
    "httplib2",
    "google",
    "keyring",
    "secretstorage",
    "Crypto",
    "sqlalchemy",
    "alembic",
    "mako",
    "psycopg2",
    "redis",
    "celery",
    "kombu",
    "twisted",
    "zope",
    "pyasn1",
    "OpenSSL",
    "mypy",
    "typing_extensions",
    "tomli",
    "black",
    "isort",
    "pylint",
    "astroid",
    "wrapt",
    "pycodestyle",
    "pyflakes",
    "pytest",
    "_pytest",
    "pluggy",
    "hypothesis",
    "numba",
    "llvmlite",
    "sympy",
    "mpmath",
    "networkx",
    "IPython",
    "traitlets",
    "jedi",
    "parso",
    "prompt_toolkit",
    "tornado",
    "zmq",
    "jupyter_client",
    "nbformat",
    "jsonschema",
    "pyrsistent",
    "charset_normalizer",
    "_distutils_hack",
    "distro",
    "blinker",
    "argcomplete",
    "aptsources",
    "xdg",
};

const char* const kModules[] = {
    "core",     "utils",       "base",      "compat",   "exceptions", "api",
    "models",   "views",       "forms",     "fields",   "admin",      "apps",
    "config",   "settings",    "support",   "types",    "_version",   "version",
    "util",     "errors",      "constants", "main",     "cli",        "commands",
    "io",       "parser",      "lexer",     "tokens",   "formatters", "filters",
    "plugin",   "loader",      "registry",  "cache",    "storage",    "backends",
    "client",   "server",      "session",   "auth",     "hashes",     "serialization",
    "encoding", "decoder",     "encoder",   "json",     "xml",        "html",
    "http",     "request",     "response",  "urls",     "routing",    "middleware",
    "signals",  "handlers",    "events",    "tasks",    "worker",     "test_basic",
    "test_api", "test_models", "conftest",  "fixtures", "_compat",    "_internal",
    "_utils",   "py3k",        "six_moves", "charset",
};

const char* const kSubpackages[] = {
    "core",      "utils",   "tests",      "_vendor",    "backends",   "contrib",  "data",
    "templates", "static",  "locale",     "migrations", "management", "commands", "internal",
    "_internal", "testing", "extensions", "ext",        "compat",     "lib",      "linalg",
    "fft",       "random",  "ma",         "polynomial", "distutils",  "typing",   "plugins",
};

const char* const kLanguages[] = {
    "af", "ar",  "ast",   "be",    "bg",    "bn", "bs",    "ca",       "cs",    "cy", "da",
    "de", "el",  "en_AU", "en_CA", "en_GB", "eo", "es",    "et",       "eu",    "fa", "fi",
    "fr", "fur", "ga",    "gl",    "gu",    "he", "hi",    "hr",       "hu",    "id", "is",
    "it", "ja",  "ka",    "kk",    "km",    "kn", "ko",    "lt",       "lv",    "mk", "ml",
    "mr", "ms",  "nb",    "ne",    "nl",    "nn", "oc",    "pa",       "pl",    "pt", "pt_BR",
    "ro", "ru",  "si",    "sk",    "sl",    "sq", "sr",    "sr@latin", "sv",    "ta", "te",
    "tg", "th",  "tr",    "ug",    "uk",    "vi", "zh_CN", "zh_HK",    "zh_TW",
};

const char* const kWords[] = {
    "glib",      "gtk",       "gnome",  "xfce",    "kde",     "qt",    "pulse", "alsa",  "gst",
    "plugins",   "base",      "good",   "common",  "utils",   "tools", "data",  "core",  "dev",
    "doc",       "bin",       "perl",   "python3", "ruby",    "node",  "java",  "font",  "icon",
    "theme",     "x11",       "xorg",   "mesa",    "vulkan",  "wine",  "samba", "cups",  "sane",
    "network",   "manager",   "policy", "kit",     "systemd", "udev",  "dbus",  "apt",   "dpkg",
    "coreutils", "findutils", "grep",   "sed",     "gawk",    "tar",   "gzip",  "bzip2", "xz",
    "openssl",   "gnutls",    "krb5",   "ldap",    "sasl",    "ssh",   "curl",  "wget",  "git",
};

const char* const kIconNames[] = {
    "folder",
    "folder-open",
    "text-x-generic",
    "image-x-generic",
    "audio-x-generic",
    "video-x-generic",
    "application-x-executable",
    "edit-copy",
    "edit-paste",
    "edit-cut",
    "document-new",
    "document-open",
    "document-save",
    "go-next",
    "go-previous",
    "go-up",
    "view-refresh",
    "system-search",
    "user-home",
    "user-trash",
    "network-wired",
    "network-wireless",
    "battery",
    "audio-volume-high",
    "dialog-information",
    "dialog-warning",
    "emblem-default",
    "preferences-system",
    "utilities-terminal",
    "web-browser",
};

// Names of a user's own files in many scripts, as the ANSI listing records
// them: Windows-1252 letters as they are, best-fit letters plain, other
// scripts as '?' per character.
const char* const kUserNames[] = {
    "Kes\xe4loma",
    "M\xf6kki",
    "\xc4iti",
    "\xdc"
    "bersicht",
    "Gr\xf6\xdf"
    "e",
    "Stra\xdf"
    "e",
    "\xc9t\xe9",
    "Relev\xe9",
    "No\xebl",
    "A\xf1o nuevo",
    "Ni\xf1o",
    "S\xe3o Paulo",
    "\xc6r\xf8",
    "\xd8konomi",
    "Zdjecia",
    "Lodz",
    "Cesky Krumlov",
    "\xc1rv\xedzturo",
    "??????",
    "?????????",
    "????",
    "????????",
    "???????",
    "??",
    "???",
    "??? ??",
    "?? 2019",
    "?????? ????",
    "Don't Stop",
    "Rock'n'Roll",
    "Jean-Luc",
    "e-mail",
    "re-import",
    "Mother's Day",
    "co-op",
    "coop",
    "Holiday",
    "holiday",
    "HOLIDAY",
    "Invoice",
    "Meeting notes",
    "Budget 2020",
    "Tax return",
    "CV",
    "Report (final)",
    "Report (final) (2)",
    "Copy of budget",
    "notes",
};

const char* const kExtensions[] = {".txt", ".pdf", ".docx", ".xlsx", ".odt", ".ods",
                                   ".jpg", ".png", ".zip",  ".md",   ".csv", ".html"};

const char* const kSourceNames[] = {"main",   "util", "parser",  "lexer",  "config", "server",
                                    "client", "app",  "index",   "router", "store",  "view",
                                    "model",  "test", "support", "types",  "api",    "db"};
const char* const kSourceEndings[] = {".c",  ".h",  ".cpp",  ".hpp", ".js",   ".ts", ".py",
                                      ".go", ".rs", ".java", ".css", ".json", ".md"};

const char* const kNodePackages[] = {
    "lodash",
    "react",
    "react-dom",
    "express",
    "debug",
    "ms",
    "chalk",
    "commander",
    "semver",
    "glob",
    "minimatch",
    "brace-expansion",
    "balanced-match",
    "inherits",
    "once",
    "wrappy",
    "readable-stream",
    "safe-buffer",
    "string_decoder",
    "util-deprecate",
    "core-util-is",
    "isarray",
    "@babel",
    "@types",
    "typescript",
    "webpack",
    "eslint",
    "acorn",
    "ajv",
    "uri-js",
    "punycode",
    "yargs",
    "y18n",
    "cliui",
    "wrap-ansi",
    "strip-ansi",
    "ansi-regex",
    "supports-color",
    "has-flag",
    "color-convert",
    "color-name",
    "escape-string-regexp",
    "js-tokens",
    "loose-envify",
    "object-assign",
    "prop-types",
    "scheduler",
    "postcss",
    "nanoid",
    "picocolors",
    "source-map",
    "source-map-js",
    "rollup",
    "esbuild",
    "vite",
};

std::string Hex(std::mt19937& random, int digits) {
    std::string text;
    for (int i = 0; i < digits; ++i) text += "0123456789abcdef"[random() % 16];
    return text;
}

class Lister {
public:
    Lister(std::mt19937& random, std::vector<Entry>& out) : Random(random), Out(out) {}

    void File(const std::string& name, double medianKiB) {
        std::lognormal_distribution<double> spread(0.0, 1.4);
        const double bytes = medianKiB * 1024.0 * spread(Random);
        Out.push_back({name, kFile, static_cast<uint32_t>(static_cast<uint64_t>(bytes))});
    }
    void Sub(const std::string& name, Kind holds) { Out.push_back({name, holds, 0}); }
    unsigned Between(unsigned low, unsigned high) { return low + Random() % (high - low + 1); }
    bool Chance(unsigned percent) { return Random() % 100 < percent; }

    std::mt19937& Random;
    std::vector<Entry>& Out;
};

void List(const Folder& folder, Lister& l) {
    std::mt19937& r = l.Random;
    switch (folder.Holds) {
        case kFile:
        case kEmpty:
            break;
        case kWindowsRoot:
            l.Sub("windows", kWindows);
            l.Sub("Program Files", kProgramFiles);
            l.Sub("ProgramData", kProgramFiles);
            l.Sub("users", kWindowsUsers);
            break;
        case kWindows:
            l.Sub("system32", kSystem32);
            l.Sub("winsxs", kWinSxS);
            l.Sub("Fonts", kFonts);
            l.Sub("inf", kBin);
            l.Sub("help", kProgram);
            l.Sub("Microsoft.NET", kProgram);
            l.Sub("Installer", kProgram);
            l.Sub("temp", kEmpty);
            l.Sub("logs", kEmpty);
            for (const char* name : {"explorer.exe", "notepad.exe", "regedit.exe", "win.ini",
                                     "system.ini", "winhlp32.exe", "hh.exe", "twain_32.dll"})
                l.File(name, 200);
            break;
        case kSystem32:
            for (unsigned i = l.Between(1500, 2200); i > 0; --i) {
                std::string name = std::string(Pick(r, kWords)) + Pick(r, kWords);
                if (l.Chance(30)) name += std::to_string(r() % 64);
                l.File(name + (l.Chance(70) ? ".dll" : l.Chance(50) ? ".exe" : ".nls"), 300);
            }
            for (const char* name : {"drivers", "wbem", "spool", "catroot", "en-US", "fi-FI"})
                l.Sub(name, kBin);
            break;
        case kWinSxS:
            for (unsigned i = l.Between(200, 300); i > 0; --i) {
                char name[160];
                snprintf(name, sizeof name,
                         "x86_microsoft.windows.%s-%s_6595b64144ccf1df_%u.%u.%u.%u_none_%s",
                         Pick(r, kWords), Pick(r, kWords), 5 + r() % 5, r() % 3, 2600 + r() % 20000,
                         r() % 30000, Hex(r, 16).c_str());
                l.Sub(name, kAssembly);
            }
            break;
        case kAssembly:
            for (unsigned i = l.Between(1, 6); i > 0; --i)
                l.File(std::string(Pick(r, kWords)) + (i == 1 ? ".manifest" : ".dll"), 100);
            break;
        case kProgramFiles:
            for (const char* name :
                 {"Common Files", "Internet Explorer", "Windows Media Player", "Windows NT",
                  "Microsoft", "Mozilla Firefox", "7-Zip", "Notepad++", "VideoLAN", "Steam"})
                l.Sub(name, kProgram);
            break;
        case kProgram:
            for (unsigned i = l.Between(3, 40); i > 0; --i)
                l.File(std::string(Pick(r, kWords)) + (l.Chance(60) ? ".dll" : ".exe"), 500);
            if (folder.Level < 3)
                for (unsigned i = l.Between(0, 5); i > 0; --i) l.Sub(Pick(r, kWords), kProgram);
            break;
        case kWindowsUsers:
            l.Sub("Public", kAppData);
            l.Sub("user", kAppData);
            break;
        case kAppData:
            if (folder.Level < 4) {
                for (const char* name :
                     {"AppData", "Local", "Roaming", "Microsoft", "Temp", "Cache"})
                    if (l.Chance(50)) l.Sub(name, kAppData);
            }
            for (unsigned i = l.Between(0, 30); i > 0; --i)
                l.File(std::string(Pick(r, kWords)) + "_" + Hex(r, 8) + ".dat", 20);
            break;

        case kLinuxRoot:
            for (const char* name :
                 {"boot", "etc", "opt", "root", "run", "srv", "tmp", "mnt", "media"})
                l.Sub(name, std::string(name) == "etc" ? kEtc : kEmpty);
            l.Sub("usr", kUsr);
            l.Sub("var", kVar);
            l.Sub("home", kHome);
            l.Sub("proc", kProc);
            l.Sub("sys", kSys);
            break;
        case kUsr:
            l.Sub("bin", kBin);
            l.Sub("sbin", kBin);
            l.Sub("include", kInclude);
            l.Sub("lib", kUsrLib);
            l.Sub("libexec", kLibs);
            l.Sub("share", kShare);
            l.Sub("local", kEmpty);
            l.Sub("src", kHeaders);
            break;
        case kUsrLib:
            if (folder.Level == 0) {
                l.Sub("python3", kUsrLib);
                l.Sub("python3.11", kPyStdlib);
                l.Sub("x86_64-linux-gnu", kLibs);
                l.Sub("i386-linux-gnu", kLibs);
                l.Sub("gcc", kLibs);
                l.Sub("jvm", kLibs);
            } else {
                l.Sub("dist-packages", kSitePackages);
            }
            break;
        case kSitePackages:
            // A project's own environment holds a few of the packages.
            for (const char* name : kPackages) {
                if (!l.Chance(folder.Path.find("venv") == std::string::npos ? 80 : 20)) continue;
                l.Sub(name, kPyPackage);
                char info[96];
                snprintf(info, sizeof info, "%s-%u.%u.%u.dist-info", name, r() % 5, r() % 30,
                         r() % 10);
                l.Sub(info, kDistInfo);
            }
            l.Sub("__pycache__", kPyCache);
            break;
        case kPyPackage: {
            const unsigned modules = folder.Level == 0 ? l.Between(5, 60) : l.Between(2, 25);
            l.File("__init__.py", 2);
            for (unsigned i = 0; i < modules; ++i)
                l.File(std::string(Pick(r, kModules)) + ".py", 12);
            l.Sub("__pycache__", kPyCache);
            const unsigned most = folder.Level < 3 ? 4 - folder.Level : 0;
            for (unsigned i = l.Between(0, most); i > 0; --i)
                l.Sub(Pick(r, kSubpackages), kPyPackage);
            break;
        }
        case kPyCache:
            for (unsigned i = l.Between(3, 40); i > 0; --i)
                l.File(std::string(Pick(r, kModules)) + ".cpython-311.pyc", 15);
            break;
        case kDistInfo:
            for (const char* name : {"METADATA", "RECORD", "WHEEL", "top_level.txt", "INSTALLER"})
                l.File(name, 3);
            if (l.Chance(50)) l.File("LICENSE", 5);
            break;
        case kPyStdlib:
            for (unsigned i = l.Between(150, 220); i > 0; --i)
                l.File(std::string(Pick(r, kModules)) + "_" + std::to_string(i) + ".py", 30);
            for (const char* name : {"asyncio", "email", "encodings", "json", "logging", "unittest",
                                     "xml", "http", "urllib", "concurrent", "importlib", "lib2to3"})
                l.Sub(name, kPyPackage);
            break;
        case kLibs:
            for (unsigned i = l.Between(100, 900); i > 0; --i) {
                char name[96];
                snprintf(name, sizeof name, "lib%s%s.so.%u.%u", Pick(r, kWords),
                         l.Chance(40) ? Pick(r, kWords) : "", r() % 7, r() % 20);
                l.File(name, 400);
            }
            if (folder.Level < 2)
                for (unsigned i = l.Between(2, 12); i > 0; --i) l.Sub(Pick(r, kWords), kLibs);
            break;
        case kShare:
            l.Sub("doc", kDocs);
            l.Sub("locale", kLocales);
            l.Sub("man", kMan);
            l.Sub("icons", kIcons);
            l.Sub("fonts", kFonts);
            l.Sub("applications", kBin);
            l.Sub("mime", kBin);
            l.Sub("zoneinfo", kBin);
            l.Sub("perl5", kPyStdlib);
            l.Sub("help", kLocales);
            break;
        case kDocs:
            for (unsigned i = l.Between(2000, 2600); i > 0; --i) {
                std::string name = std::string(l.Chance(30) ? "lib" : "") + Pick(r, kWords);
                if (l.Chance(60)) name += std::string("-") + Pick(r, kWords);
                if (l.Chance(30)) name += std::to_string(r() % 10);
                l.Sub(name, kDocPackage);
            }
            break;
        case kDocPackage:
            l.File("copyright", 3);
            l.File("changelog.Debian.gz", 8);
            if (l.Chance(40)) l.File("NEWS.Debian.gz", 3);
            if (l.Chance(30)) l.File("README.md", 4);
            if (l.Chance(10)) l.Sub("examples", kPackageFiles);
            break;
        case kLocales:
            for (const char* language : kLanguages) l.Sub(language, kLocale);
            break;
        case kLocale:
            l.Sub("LC_MESSAGES", kMessages);
            if (l.Chance(20)) l.Sub("LC_TIME", kEmpty);
            break;
        case kMessages:
            for (unsigned i = l.Between(20, 300); i > 0; --i) {
                std::string name = Pick(r, kWords);
                if (l.Chance(50)) name += std::string("-") + Pick(r, kWords);
                l.File(name + (l.Chance(10) ? std::to_string(r() % 4) : "") + ".mo", 40);
            }
            break;
        case kMan:
            for (int section = 1; section <= 8; ++section)
                l.Sub("man" + std::to_string(section), kManSection);
            if (folder.Level == 0)
                for (const char* language : {"de", "fr", "ja", "pl", "ru", "sv", "fi", "pt_BR"})
                    l.Sub(language, kMan);
            break;
        case kManSection:
            for (unsigned i =
                     l.Between(folder.Level == 0 ? 300 : 20, folder.Level == 0 ? 2500 : 200);
                 i > 0; --i) {
                std::string name = Pick(r, kWords);
                if (l.Chance(40)) name += std::string(l.Chance(50) ? "-" : "??") + Pick(r, kWords);
                l.File(
                    name + "." + std::to_string(1 + r() % 8) + (l.Chance(20) ? "perl" : "") + ".gz",
                    6);
            }
            break;
        case kIcons:
            for (const char* name : {"hicolor", "Adwaita", "breeze", "HighContrast", "gnome"})
                l.Sub(name, kIconTheme);
            break;
        case kIconTheme:
            for (const char* name : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64",
                                     "256x256", "scalable", "symbolic"})
                l.Sub(name, kIconSize);
            l.File("index.theme", 20);
            break;
        case kIconSize:
            for (const char* name : {"apps", "actions", "categories", "devices", "emblems",
                                     "mimetypes", "places", "status"})
                l.Sub(name, kIconContext);
            break;
        case kIconContext:
            for (unsigned i = l.Between(5, 120); i > 0; --i)
                l.File(std::string(Pick(r, kIconNames)) + (l.Chance(30) ? "-symbolic" : "") +
                           (l.Chance(50) ? ".png" : ".svg"),
                       4);
            break;
        case kFonts:
            for (unsigned i = l.Between(40, 160); i > 0; --i)
                l.File(
                    std::string(Pick(r, kWords)) + (l.Chance(50) ? "-Bold" : "-Regular") + ".ttf",
                    300);
            if (folder.Level < 2)
                for (const char* name : {"truetype", "opentype", "type1"}) l.Sub(name, kFonts);
            break;
        case kInclude:
            l.Sub("linux", kIncludeLinux);
            for (const char* name : {"c++", "x86_64-linux-gnu", "glib-2.0", "gtk-3.0", "python3.11",
                                     "openssl", "sys", "net", "netinet", "arpa"})
                l.Sub(name, kHeaders);
            for (unsigned i = l.Between(300, 500); i > 0; --i)
                l.File(std::string(Pick(r, kWords)) + (l.Chance(50) ? "_" : "") +
                           Pick(r, kModules) + ".h",
                       20);
            break;
        case kIncludeLinux:
            l.Sub("netfilter", kNetfilter);
            l.Sub("netfilter_ipv4", kNetfilter);
            l.Sub("netfilter_ipv6", kNetfilter);
            for (const char* name :
                 {"usb", "can", "dvb", "hdlc", "raid", "sunrpc", "tc_act", "mmc"})
                l.Sub(name, kHeaders);
            for (unsigned i = l.Between(300, 450); i > 0; --i)
                l.File(std::string(Pick(r, kModules)) + ".h", 10);
            break;
        case kNetfilter:
            // Names that differ only in case, as Linux keeps them.
            for (const char* name :
                 {"xt_CONNMARK.h", "xt_connmark.h", "xt_DSCP.h", "xt_dscp.h", "xt_MARK.h",
                  "xt_mark.h", "xt_RATEEST.h", "xt_rateest.h", "xt_TCPMSS.h", "xt_tcpmss.h",
                  "ipt_ECN.h", "ipt_ecn.h", "ipt_TTL.h", "ipt_ttl.h", "ip6t_HL.h", "ip6t_hl.h"})
                l.File(name, 2);
            for (unsigned i = l.Between(20, 60); i > 0; --i)
                l.File(std::string("nf_") + Pick(r, kModules) + ".h", 3);
            break;
        case kHeaders:
            for (unsigned i = l.Between(20, 200); i > 0; --i)
                l.File(std::string(Pick(r, kModules)) + (l.Chance(50) ? ".h" : ".hpp"), 15);
            if (folder.Level < 3)
                for (unsigned i = l.Between(0, 6); i > 0; --i)
                    l.Sub(Pick(r, kSubpackages), kHeaders);
            break;
        case kEtc:
            for (unsigned i = folder.Level == 0 ? l.Between(100, 250) : l.Between(2, 40); i > 0;
                 --i)
                l.File(std::string(Pick(r, kWords)) + (l.Chance(50) ? ".conf" : ""), 2);
            if (folder.Level == 0)
                for (unsigned i = l.Between(30, 80); i > 0; --i)
                    l.Sub(std::string(Pick(r, kWords)) + (l.Chance(30) ? ".d" : ""), kEtc);
            break;
        case kVar:
            l.Sub("cache", kCache);
            l.Sub("lib", kEtc);
            l.Sub("log", kEtc);
            break;
        case kBin:
            for (unsigned i = l.Between(100, 1800); i > 0; --i) {
                std::string name = Pick(r, kWords);
                if (l.Chance(50)) name += std::string(l.Chance(50) ? "-" : "_") + Pick(r, kWords);
                l.File(name, 100);
            }
            break;

        case kHome:
            for (const char* name : {"user", "anna", "mikko"}) l.Sub(name, kUser);
            break;
        case kUser:
            l.Sub("Documents", kDocuments);
            l.Sub("Pictures", kPictures);
            l.Sub("Music", kMusic);
            l.Sub("Downloads", kDocuments);
            l.Sub("Desktop", kDocuments);
            l.Sub("projects", kProjects);
            l.Sub(".cache", kCache);
            l.Sub(".local", kVenv);
            l.Sub(".mozilla", kCache);
            for (const char* name : {".bashrc", ".profile", ".gitconfig", ".viminfo"})
                l.File(name, 2);
            break;
        case kDocuments:
            for (unsigned i = l.Between(40, 300); i > 0; --i) {
                std::string name = Pick(r, kUserNames);
                if (l.Chance(40))
                    name += std::string(l.Chance(50) ? " " : "_") + std::to_string(r() % 100);
                l.File(name + Pick(r, kExtensions), 200);
            }
            if (folder.Level < 3)
                for (unsigned i = l.Between(0, 8); i > 0; --i)
                    l.Sub(Pick(r, kUserNames), kDocuments);
            break;
        case kPictures:
            for (unsigned year = 2005; year < 2025; ++year) {
                l.Sub("Holiday " + std::to_string(year) + " " + Pick(r, kUserNames), kPhotoFolder);
                l.Sub(
                    std::to_string(year) + "-" + (year % 2 ? "0" : "1") + std::to_string(r() % 10),
                    kPhotoFolder);
                l.Sub(std::string(Pick(r, kUserNames)) + " " + std::to_string(year), kPhotoFolder);
            }
            break;
        case kPhotoFolder:
            for (unsigned i = l.Between(10, 300); i > 0; --i) {
                char name[40];
                snprintf(name, sizeof name, l.Chance(50) ? "IMG_%04u.JPG" : "DSC%05u.jpg",
                         r() % 10000);
                l.File(name, 3000);
            }
            break;
        case kMusic:
            for (unsigned i = l.Between(80, 200); i > 0; --i)
                l.Sub(std::string(Pick(r, kUserNames)) + " - " + Pick(r, kUserNames) + " (" +
                          std::to_string(1970 + r() % 55) + ")",
                      kAlbum);
            break;
        case kAlbum:
            for (unsigned i = 1; i <= l.Between(6, 16); ++i) {
                char number[8];
                snprintf(number, sizeof number, "%02u - ", i);
                l.File(number + std::string(Pick(r, kUserNames)) + ".mp3", 5000);
            }
            break;
        case kProjects:
            for (unsigned i = l.Between(30, 40); i > 0; --i)
                l.Sub(std::string(Pick(r, kWords)) + "-" + Pick(r, kNodePackages), kProject);
            break;
        case kProject:
            l.Sub(".git", kGitObjects);
            l.Sub("src", kSource);
            if (l.Chance(60)) l.Sub("node_modules", kNodeModules);
            if (l.Chance(40)) l.Sub("venv", kVenv);
            for (const char* name :
                 {"README.md", "LICENSE", "package.json", "Makefile", ".gitignore"})
                l.File(name, 3);
            break;
        case kGitObjects:
            if (folder.Level == 0) {
                l.Sub("objects", kGitObjects);
                for (const char* name : {"HEAD", "config", "description", "index", "packed-refs"})
                    l.File(name, 1);
            } else {
                for (unsigned i = l.Between(60, 256); i > 0; --i) l.Sub(Hex(r, 2), kGitFan);
            }
            break;
        case kGitFan:
            for (unsigned i = l.Between(1, 20); i > 0; --i) l.File(Hex(r, 38), 2);
            break;
        case kSource:
            for (unsigned i = l.Between(5, 40); i > 0; --i)
                l.File(std::string(Pick(r, kSourceNames)) +
                           (l.Chance(30) ? "_" + std::to_string(i) : "") + Pick(r, kSourceEndings),
                       10);
            if (folder.Level < 5)
                for (unsigned i = l.Between(0, 5 - folder.Level); i > 0; --i)
                    l.Sub(Pick(r, kSourceNames), kSource);
            break;
        case kPackageFiles:
            for (unsigned i = l.Between(3, 30); i > 0; --i)
                l.File(std::string(Pick(r, kSourceNames)) + (l.Chance(50) ? ".js" : ".d.ts"), 8);
            if (folder.Level < 2)
                for (unsigned i = l.Between(0, 2); i > 0; --i)
                    l.Sub(Pick(r, kSourceNames), kPackageFiles);
            break;
        case kNodeModules:
            for (const char* name : kNodePackages)
                if (l.Chance(70)) l.Sub(name, kNodePackage);
            break;
        case kNodePackage:
            for (const char* name : {"package.json", "README.md", "LICENSE", "index.js"})
                l.File(name, 4);
            for (const char* name : {"lib", "dist", "types"})
                if (l.Chance(50)) l.Sub(name, kPackageFiles);
            // A package's own node_modules, once below the project's.
            if (folder.Path.find("node_modules\\") == folder.Path.rfind("node_modules\\") &&
                l.Chance(5))
                l.Sub("node_modules", kNodeModules);
            break;
        case kVenv:
            if (folder.Level == 0) {
                l.Sub("lib", kVenv);
                l.Sub("bin", kBin);
            } else if (folder.Level == 1) {
                l.Sub("python3.11", kVenv);
            } else {
                l.Sub("site-packages", kSitePackages);
            }
            break;
        case kCache:
            for (unsigned i = l.Between(5, 15); i > 0; --i) l.Sub(Pick(r, kWords), kCacheFan);
            break;
        case kCacheFan:
            for (unsigned i = l.Between(10, 200); i > 0; --i) l.File(Hex(r, 40), 30);
            if (folder.Level == 0)
                for (unsigned i = l.Between(0, 8); i > 0; --i) l.Sub(Hex(r, 2), kCacheFan);
            break;
        case kProc:
            for (unsigned i = l.Between(150, 300); i > 0; --i)
                l.Sub(std::to_string(1 + r() % 40000), kProcess);
            for (const char* name : {"cpuinfo", "meminfo", "mounts", "stat", "uptime", "version"})
                l.File(name, 0);
            break;
        case kProcess:
            for (const char* name :
                 {"attr",   "cgroup", "cmdline",  "comm",      "cwd",    "environ",   "exe",
                  "fdinfo", "limits", "maps",     "mountinfo", "mounts", "oom_score", "root",
                  "sched",  "smaps",  "stack",    "stat",      "statm",  "status",    "syscall",
                  "wchan",  "io",     "loginuid", "sessionid"})
                l.File(name, 0);
            if (folder.Level == 0) {
                l.Sub("fd", kProcess);
                l.Sub("task", kProcess);
            }
            break;
        case kSys:
            for (unsigned i = l.Between(30, 60); i > 0; --i) {
                char name[48];
                // ':' is no letter of a Windows name: the listing shows '?'.
                snprintf(name, sizeof name, "0000?%02x?%02x.%u", r() % 8, r() % 32, r() % 8);
                l.Sub(name, kDevice);
            }
            break;
        case kDevice:
            for (const char* name :
                 {"class", "config", "device", "driver", "enable", "irq", "modalias", "power",
                  "resource", "subsystem", "uevent", "vendor"})
                l.File(name, 4);
            if (folder.Level < 4)
                for (unsigned i = l.Between(0, 4); i > 0; --i)
                    l.Sub(std::string(Pick(r, kWords)) + std::to_string(r() % 8), kDevice);
            break;
    }
}

bool WriteLine(FILE* file, std::string& out, uint32_t size, const std::string& path) {
    char digits[12];
    snprintf(digits, sizeof digits, "%.8x ", size);
    out += digits;
    for (char c : path) out += c == ' ' ? '?' : c;
    out += "\r\n";
    if (out.size() < (1 << 20)) return true;
    const bool ok = fwrite(out.data(), 1, out.size(), file) == out.size();
    out.clear();
    return ok;
}

}  // namespace

bool WriteMachineIndex(const char* path, long long lines, unsigned seed) {
    FILE* file = fopen(path, "wb");
    if (file == nullptr) return false;
    std::string out;
    out.reserve(1 << 21);
    bool ok = true;
    long long written = 0;
    std::mt19937 seeds(seed);
    // Drive by drive, each breadth-first.
    for (const Folder& drive : {Folder{"c:", kWindowsRoot, static_cast<uint32_t>(seeds()), 0},
                                Folder{"z:", kLinuxRoot, static_cast<uint32_t>(seeds()), 0}}) {
        std::deque<Folder> queue = {drive};
        std::vector<Entry> entries;
        while (!queue.empty() && written < lines && ok) {
            const Folder folder = std::move(queue.front());
            queue.pop_front();
            std::mt19937 random(folder.Seed);
            entries.clear();
            Lister lister(random, entries);
            List(folder, lister);
            std::shuffle(entries.begin(), entries.end(), random);
            for (const Entry& entry : entries) {
                if (written == lines) break;
                const std::string child = folder.Path + "\\" + entry.Name;
                ok = ok && WriteLine(file, out, entry.Size, child);
                ++written;
                if (entry.Holds == kFile) continue;
                const int level = entry.Holds == folder.Holds ? folder.Level + 1 : 0;
                queue.push_back({child, entry.Holds, static_cast<uint32_t>(random()), level});
            }
        }
    }
    ok = ok && fwrite(out.data(), 1, out.size(), file) == out.size();
    return fclose(file) == 0 && ok && written == lines;
}
