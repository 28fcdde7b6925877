// Goes through an NSIS installer's pages as a user does, for the installer's test: starts the installer, and on each
// page prints what it shows, ticks or unticks the boxes whose text starts as given, and presses the page's default
// button (Next, Install, Finish), until the installer ends.
//   installer_driver INSTALLER [--tick TEXT]... [--untick TEXT]... [-- ARGUMENT...]
// For each page it prints "page N" and a line for each control it shows with a text, "KIND STATE TEXT": KIND is button,
// checkbox, radio, text or progress; STATE is on or off for a box, enabled or disabled for a button, - otherwise; TEXT
// is the control's first line of text. It ends with "ended CODE", the installer's exit status, and exits 0; or exits 1,
// saying why, when a page does not come or a box cannot be set.

#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

namespace {

// NSIS's own controls: the frame its pages are shown in, each page a dialog of its own inside the window, and the
// button that goes on.
constexpr int kPageFrameId = 1018;
constexpr int kNextId = 1;
constexpr DWORD kPollMs = 100;
constexpr DWORD kPageLimitMs = 120000;

std::string Utf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring Wide(const char *text)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), size);
    out.resize(out.size() - 1);
    return out;
}

// A control's text, asked of its own process, which is not this one.
std::wstring TextOf(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length))
        return {};
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             2000, &copied))
        return {};
    text.resize(copied);
    return text;
}

// The first line with any text, without the spaces around it.
std::wstring FirstLine(const std::wstring &text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos)
            end = text.size();
        const std::size_t first = text.find_first_not_of(L" \t", start);
        if (first < end) {
            const std::size_t last = text.find_last_not_of(L" \t", end - 1);
            return text.substr(first, last - first + 1);
        }
        start = end + 1;
    }
    return {};
}

// A line of the output, with a plain line end, as the test reads it on Linux; written straight to the handle, as the
// C library's text mode would end it with a carriage return.
void Print(const std::string &line)
{
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

struct Control {
    HWND window;
    std::string kind;
    std::wstring text;
    std::string state;
};

bool IsBox(const Control &control)
{
    return control.kind == "checkbox" || control.kind == "radio";
}

Control Describe(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    const std::wstring windowClass = name;
    Control control{window, "text", FirstLine(TextOf(window)), "-"};
    if (windowClass == L"Button") {
        const LONG_PTR type = GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK;
        const bool check = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
        const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
        if (check || radio) {
            control.kind = check ? "checkbox" : "radio";
            DWORD_PTR state = 0;
            SendMessageTimeoutW(window, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
            control.state = state == BST_CHECKED ? "on" : "off";
        } else if (type != BS_GROUPBOX) {
            control.kind = "button";
            control.state = IsWindowEnabled(window) ? "enabled" : "disabled";
        }
    } else if (windowClass == L"msctls_progress32") {
        control.kind = "progress";
    }
    return control;
}

// The controls shown, but for frames and pictures, which hold no text.
BOOL CALLBACK AddControl(HWND window, LPARAM list)
{
    if (!IsWindowVisible(window))
        return TRUE;
    const Control control = Describe(window);
    if (control.kind != "text" || !control.text.empty())
        reinterpret_cast<std::vector<Control> *>(list)->push_back(control);
    return TRUE;
}

struct Search {
    DWORD process;
    HWND found;
};

// The installer's window: one of its process's windows that holds a page.
BOOL CALLBACK FindInstaller(HWND window, LPARAM search)
{
    auto *wanted = reinterpret_cast<Search *>(search);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == wanted->process && IsWindowVisible(window) && GetDlgItem(window, kPageFrameId)) {
        wanted->found = window;
        return FALSE;
    }
    return TRUE;
}

std::vector<Control> ControlsOf(HWND installer)
{
    std::vector<Control> controls;
    EnumChildWindows(installer, AddControl, reinterpret_cast<LPARAM>(&controls));
    return controls;
}

bool SameControls(const std::vector<Control> &a, const std::vector<Control> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].window != b[i].window || a[i].text != b[i].text || a[i].state != b[i].state)
            return false;
    }
    return true;
}

int Fail(const std::string &why)
{
    std::fprintf(stderr, "installer_driver: %s\n", why.c_str());
    return 1;
}

// Sets the boxes of the page whose text starts with one of the given ones; false when one does not take it.
bool SetBoxes(const std::vector<Control> &controls, const std::vector<std::wstring> &texts, bool ticked)
{
    for (const Control &control : controls) {
        for (const std::wstring &text : texts) {
            if (!IsBox(control) || control.text.rfind(text, 0) != 0 || (control.state == "on") == ticked)
                continue;
            DWORD_PTR ignored = 0;
            SendMessageTimeoutW(control.window, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
            if (Describe(control.window).state != (ticked ? "on" : "off"))
                return false;
            Print(std::string("set ") + (ticked ? "on " : "off ") + Utf8(control.text));
        }
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return Fail("usage: installer_driver INSTALLER [--tick TEXT]... [--untick TEXT]... [-- ARGUMENT...]");
    std::vector<std::wstring> tick;
    std::vector<std::wstring> untick;
    std::wstring command = L"\"" + Wide(argv[1]) + L"\"";
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--") {
            for (++i; i < argc; ++i)
                command += L" " + Wide(argv[i]);
        } else if ((option == "--tick" || option == "--untick") && i + 1 < argc) {
            (option == "--tick" ? tick : untick).push_back(Wide(argv[++i]));
        } else {
            return Fail("unknown argument: " + option);
        }
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return Fail("cannot start " + std::string(argv[1]));

    int page = 0;
    HWND lastPage = nullptr;
    std::vector<Control> previous;
    DWORD waited = 0;
    for (;;) {
        if (WaitForSingleObject(started.hProcess, 0) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(started.hProcess, &code);
            Print("ended " + std::to_string(code));
            return 0;
        }
        if (waited > kPageLimitMs)
            return Fail("no new page came within " + std::to_string(kPageLimitMs / 1000) + " s, after page " +
                        std::to_string(page));
        Sleep(kPollMs);
        waited += kPollMs;
        Search search{started.dwProcessId, nullptr};
        EnumWindows(FindInstaller, reinterpret_cast<LPARAM>(&search));
        if (!search.found)
            continue;
        const HWND shown = FindWindowExW(search.found, nullptr, L"#32770", nullptr);
        const HWND next = GetDlgItem(search.found, kNextId);
        const std::vector<Control> controls = ControlsOf(search.found);
        // A page is taken once it has stood still for a poll with its button on; the installing page goes on by
        // itself when done.
        const bool settled = SameControls(controls, previous);
        previous = controls;
        bool installing = false;
        for (const Control &control : controls)
            installing = installing || control.kind == "progress";
        if (shown == lastPage || !settled || !IsWindowEnabled(next) || installing)
            continue;

        Print("page " + std::to_string(++page));
        for (const Control &control : controls)
            Print(control.kind + " " + control.state + " " + Utf8(control.text));
        if (!SetBoxes(controls, tick, true) || !SetBoxes(controls, untick, false))
            return Fail("a box of page " + std::to_string(page) + " did not take its setting");
        lastPage = shown;
        waited = 0;
        // As a click of the button tells the installer's window.
        PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(kNextId, BN_CLICKED), reinterpret_cast<LPARAM>(next));
    }
}
