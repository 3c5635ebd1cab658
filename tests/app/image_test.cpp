// KavrayZade.exe as built: the flags of its header, and its manifest, parsed
// as XML and as the loader reads it. CTest names the program in ZADE_PROGRAM.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h, which they need
#include <commctrl.h>
#include <msxml2.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// RT_MANIFEST, for the wide resource functions.
const LPCWSTR kManifestType = MAKEINTRESOURCEW(24);

// The program's Windows path: the Linux path CTest gives, on drive z:.
std::wstring BuiltProgram() {
    const wchar_t* linuxPath = _wgetenv(L"ZADE_PROGRAM");
    if (!linuxPath) return std::wstring();
    std::wstring path = L"z:";
    for (const wchar_t* c = linuxPath; *c; ++c) path += *c == L'/' ? L'\\' : *c;
    return path;
}

Bytes ReadWholeFile(const std::wstring& path) {
    Bytes bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() &&
        (!::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
         read != bytes.size()))
        bytes.clear();
    CloseHandle(file);
    return bytes;
}

class ProgramImage : public ::testing::Test {
protected:
    void SetUp() override {
        Program = BuiltProgram();
        if (Program.empty()) GTEST_SKIP() << "ZADE_PROGRAM names no program";
    }
    std::wstring Program;
};

TEST_F(ProgramImage, HeaderAsksForTheWholeAddressSpaceAndNoTerminalServerShims) {
    const Bytes image = ReadWholeFile(Program);
    ASSERT_GE(image.size(), sizeof(IMAGE_DOS_HEADER));
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, image.data(), sizeof dos);
    ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
    const size_t at = static_cast<size_t>(dos.e_lfanew);
    ASSERT_LE(at + sizeof(IMAGE_NT_HEADERS32), image.size());
    IMAGE_NT_HEADERS32 nt;
    std::memcpy(&nt, image.data() + at, sizeof nt);
    ASSERT_EQ(nt.Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
    EXPECT_EQ(nt.FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
    ASSERT_EQ(nt.OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
    EXPECT_TRUE(nt.FileHeader.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE)
        << std::hex << nt.FileHeader.Characteristics;
    EXPECT_TRUE(nt.OptionalHeader.DllCharacteristics &
                IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE)
        << std::hex << nt.OptionalHeader.DllCharacteristics;
}

// The program's resources, without running it.
class ProgramResources : public ProgramImage {
protected:
    void SetUp() override {
        ProgramImage::SetUp();
        if (IsSkipped()) return;
        Module = LoadLibraryExW(Program.c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(Module, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (Module) FreeLibrary(Module);
    }
    HMODULE Module = nullptr;
};

BOOL CALLBACK NoteName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
    reinterpret_cast<std::vector<uintptr_t>*>(names)->push_back(reinterpret_cast<uintptr_t>(name));
    return TRUE;
}

BOOL CALLBACK NoteLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR languages) {
    reinterpret_cast<std::vector<WORD>*>(languages)->push_back(language);
    return TRUE;
}

// The manifest's text, which the test also checks is UTF-8.
std::wstring ManifestText(HMODULE module, std::string& bytes) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), kManifestType);
    if (!found) return std::wstring();
    const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    bytes.assign(data, SizeofResource(module, found));
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                           static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                        &text[0], length);
    return text;
}

std::string Narrow(const wchar_t* text) {
    std::string out;
    for (; text && *text; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    return out;
}

// A parsed document whose elements are found by paths of namespace prefixes.
class XmlDocument {
public:
    explicit XmlDocument(const std::wstring& text) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        CLSID documentClass;
        IID documentInterface;
        if (FAILED(CLSIDFromProgID(L"Msxml2.DOMDocument.3.0", &documentClass)) ||
            FAILED(IIDFromString(L"{2933BF95-7B36-11D2-B20E-00C04F983E60}", &documentInterface)) ||
            FAILED(CoCreateInstance(documentClass, nullptr, CLSCTX_INPROC_SERVER, documentInterface,
                                    reinterpret_cast<void**>(&Document)))) {
            Error = "no XML parser";
            return;
        }
        Document->put_async(VARIANT_FALSE);
        Document->put_validateOnParse(VARIANT_FALSE);
        BSTR source = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        VARIANT_BOOL loaded = VARIANT_FALSE;
        Document->loadXML(source, &loaded);
        SysFreeString(source);
        if (loaded != VARIANT_TRUE) {
            IXMLDOMParseError* parseError = nullptr;
            BSTR reason = nullptr;
            long line = 0;
            Document->get_parseError(&parseError);
            if (parseError) {
                parseError->get_reason(&reason);
                parseError->get_line(&line);
                parseError->Release();
            }
            Error = "line " + std::to_string(line) + ": " + Narrow(reason);
            SysFreeString(reason);
            return;
        }
        SetProperty(L"SelectionLanguage", L"XPath");
        SetProperty(L"SelectionNamespaces",
                    L"xmlns:a='urn:schemas-microsoft-com:asm.v1' "
                    L"xmlns:v3='urn:schemas-microsoft-com:asm.v3' "
                    L"xmlns:c='urn:schemas-microsoft-com:compatibility.v1' "
                    L"xmlns:w5='http://schemas.microsoft.com/SMI/2005/WindowsSettings' "
                    L"xmlns:w16='http://schemas.microsoft.com/SMI/2016/WindowsSettings'");
    }
    ~XmlDocument() {
        if (Document) Document->Release();
        CoUninitialize();
    }
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Empty when the text parsed.
    const std::string& ParseError() const { return Error; }

    // The texts of every node path selects, in document order.
    std::vector<std::string> Texts(const wchar_t* path) const {
        return Each(path, &IXMLDOMNode::get_text);
    }
    // Their names without a namespace prefix.
    std::vector<std::string> Names(const wchar_t* path) const {
        return Each(path, &IXMLDOMNode::get_baseName);
    }

private:
    std::vector<std::string> Each(const wchar_t* path,
                                  HRESULT (STDMETHODCALLTYPE IXMLDOMNode::*read)(BSTR*)) const {
        std::vector<std::string> values;
        IXMLDOMNodeList* nodes = nullptr;
        BSTR query = SysAllocString(path);
        if (Document && SUCCEEDED(Document->selectNodes(query, &nodes)) && nodes) {
            IXMLDOMNode* node = nullptr;
            while (nodes->nextNode(&node) == S_OK && node) {
                BSTR value = nullptr;
                (node->*read)(&value);
                values.push_back(Narrow(value));
                SysFreeString(value);
                node->Release();
            }
            nodes->Release();
        }
        SysFreeString(query);
        return values;
    }

    void SetProperty(const wchar_t* name, const wchar_t* value) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(value);
        BSTR property = SysAllocString(name);
        Document->setProperty(property, v);
        SysFreeString(property);
        VariantClear(&v);
    }

    IXMLDOMDocument2* Document = nullptr;
    std::string Error;
};

const std::vector<std::string> kSupportedSystems = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
};

TEST_F(ProgramResources, ManifestIsOneResourceOfWellFormedXmlSayingWhatItShould) {
    std::vector<uintptr_t> names;
    EnumResourceNamesW(Module, kManifestType, NoteName, reinterpret_cast<LONG_PTR>(&names));
    ASSERT_EQ(names, std::vector<uintptr_t>{1});
    std::vector<WORD> languages;
    EnumResourceLanguagesW(Module, kManifestType, MAKEINTRESOURCEW(1), NoteLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
    EXPECT_EQ(languages, std::vector<WORD>{MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)});

    std::string bytes;
    const std::wstring text = ManifestText(Module, bytes);
    ASSERT_FALSE(text.empty()) << "not UTF-8";
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ", 0), 0u) << bytes;
    const XmlDocument manifest(text);
    ASSERT_EQ(manifest.ParseError(), "");

    using Texts = std::vector<std::string>;
    const struct {
        const wchar_t* Path;
        Texts Expected;
    } kExpected[] = {
        {L"/a:assembly/@manifestVersion", {"1.0"}},
        {L"/a:assembly/a:assemblyIdentity/@type", {"win32"}},
        {L"/a:assembly/a:assemblyIdentity/@name", {"OstrelZade.KavrayZade"}},
        {L"/a:assembly/a:assemblyIdentity/@version", {"1.0.0.1"}},
        {L"/a:assembly/a:assemblyIdentity/@processorArchitecture", {"x86"}},
        {L"/a:assembly/v3:trustInfo/v3:security/v3:requestedPrivileges/"
         L"v3:requestedExecutionLevel/@level",
         {"asInvoker"}},
        {L"/a:assembly/v3:trustInfo/v3:security/v3:requestedPrivileges/"
         L"v3:requestedExecutionLevel/@uiAccess",
         {"false"}},
        {L"/a:assembly/c:compatibility/c:application/c:supportedOS/@Id", kSupportedSystems},
        {L"/a:assembly/v3:application/v3:windowsSettings/w5:dpiAware", {"true/pm"}},
        {L"/a:assembly/v3:application/v3:windowsSettings/w16:dpiAwareness",
         {"PerMonitorV2, PerMonitor"}},
        {L"/a:assembly/a:dependency/a:dependentAssembly/a:assemblyIdentity/@*",
         {"win32", "Microsoft.Windows.Common-Controls", "6.0.0.0", "*", "6595b64144ccf1df", "*"}},
    };
    for (const auto& e : kExpected) {
        EXPECT_EQ(manifest.Texts(e.Path), e.Expected) << Narrow(e.Path);
    }
    // Nothing besides: the elements in the assembly and in its settings.
    EXPECT_EQ(
        manifest.Names(L"/a:assembly/*"),
        Texts({"assemblyIdentity", "trustInfo", "compatibility", "application", "dependency"}));
    EXPECT_EQ(manifest.Names(L"//v3:windowsSettings/*"), Texts({"dpiAware", "dpiAwareness"}));
}

// The activation context the loader makes from the program's manifest.
class ProgramContext : public ProgramImage {
protected:
    void SetUp() override {
        ProgramImage::SetUp();
        if (IsSkipped()) return;
        ACTCTXW request{};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = Program.c_str();
        request.lpResourceName = MAKEINTRESOURCEW(1);
        Context = CreateActCtxW(&request);
        ASSERT_NE(Context, INVALID_HANDLE_VALUE) << "the loader refused it: " << GetLastError();
    }
    void TearDown() override {
        if (Context != INVALID_HANDLE_VALUE) ReleaseActCtx(Context);
    }

    // One record of the context; false when the loader gives none.
    template <typename T>
    bool Query(ULONG what, DWORD index, std::vector<uint8_t>& out) const {
        SIZE_T needed = 0;
        QueryActCtxW(0, Context, &index, what, nullptr, 0, &needed);
        if (needed < sizeof(T)) return false;
        out.assign(needed, 0);
        return QueryActCtxW(0, Context, &index, what, out.data(), out.size(), &needed) != FALSE;
    }

    std::string Setting(const wchar_t* space, const wchar_t* name) const {
        wchar_t value[128] = {};
        SIZE_T written = 0;
        if (!QueryActCtxSettingsW(0, Context, space, name, value, 128, &written)) return "(none)";
        return Narrow(value);
    }

    HANDLE Context = INVALID_HANDLE_VALUE;
};

TEST_F(ProgramContext, RunsAsItsInvokerOnEverySystemFromVista) {
    std::vector<uint8_t> record;
    ASSERT_TRUE(Query<ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION>(
        RunlevelInformationInActivationContext, 0, record));
    const auto* level =
        reinterpret_cast<const ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION*>(record.data());
    EXPECT_EQ(level->RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(level->UiAccess, 0u);

    ASSERT_TRUE(Query<ACTIVATION_CONTEXT_COMPATIBILITY_INFORMATION>(
        CompatibilityInformationInActivationContext, 0, record));
    // A count, then its elements: since Windows 10 each ends in a 64-bit
    // MaxVersionTested (which mingw's header leaves out), before that not.
    DWORD count;
    std::memcpy(&count, record.data(), sizeof count);
    ASSERT_GT(count, 0u);
    const size_t newer = 16 + 4 + 4 + 8, older = 16 + 4;
    const bool withVersion = record.size() == 8 + count * newer;
    ASSERT_TRUE(withVersion || record.size() == 4 + count * older) << record.size();
    std::vector<std::string> systems;
    for (DWORD i = 0; i < count; ++i) {
        const uint8_t* element = record.data() + (withVersion ? 8 + i * newer : 4 + i * older);
        GUID id;
        DWORD type;
        std::memcpy(&id, element, sizeof id);
        std::memcpy(&type, element + sizeof id, sizeof type);
        EXPECT_EQ(type, static_cast<DWORD>(ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS));
        wchar_t text[64];
        StringFromGUID2(id, text, 64);
        std::string lower = Narrow(text);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        systems.push_back(lower);
    }
    EXPECT_EQ(systems, kSupportedSystems);
}

TEST_F(ProgramContext, IsAwareOfEachMonitorsDpiAndTakesCommonControlsSix) {
    EXPECT_EQ(Setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"),
              "true/pm");
    EXPECT_EQ(Setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
              "PerMonitorV2, PerMonitor");

    // The program's own assembly first, then what it depends on, as resolved.
    std::vector<uint8_t> record;
    ASSERT_TRUE(Query<ACTIVATION_CONTEXT_DETAILED_INFORMATION>(ActivationContextDetailedInformation,
                                                               0, record));
    const auto* context =
        reinterpret_cast<const ACTIVATION_CONTEXT_DETAILED_INFORMATION*>(record.data());
    std::vector<std::string> assemblies;
    for (DWORD i = 1; i <= context->ulAssemblyCount; ++i) {
        std::vector<uint8_t> assembly;
        if (!Query<ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION>(
                AssemblyDetailedInformationInActivationContext, i, assembly))
            continue;
        assemblies.push_back(
            Narrow(reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(
                       assembly.data())
                       ->lpAssemblyEncodedAssemblyIdentity));
    }
    ASSERT_EQ(assemblies.size(), 2u);
    EXPECT_EQ(assemblies[0].find("OstrelZade.KavrayZade"), 0u) << assemblies[0];
    EXPECT_EQ(assemblies[1].find("Microsoft.Windows.Common-Controls"), 0u) << assemblies[1];
    EXPECT_NE(assemblies[1].find("version=\"6."), std::string::npos) << assemblies[1];
}

TEST(ProgramControls, AreCommonControlsSixInTheSuitesToo) {
    // This suite links the program's manifest: a button answers a message
    // only the version 6 button knows.
    HWND button = CreateWindowA("BUTTON", "OK", WS_POPUP, 0, 0, 80, 24, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(button, nullptr);
    SIZE ideal{};
    EXPECT_TRUE(SendMessageA(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));
    EXPECT_GT(ideal.cx, 0);
    DestroyWindow(button);
}

}  // namespace
