// USB device notifications: the registration of a window with the filter
// for every USB device interface, and the classification of the window's
// paint and device-change messages as the main window sees them.

#include "wintest.h"

#include <dbt.h>
#include <initguid.h>
#include <usbiodef.h>

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/devicemessage.h"
#include "platform/win32/win32platform.h"

namespace {

// --- What RegisterDeviceNotificationW was given ---------------------------
// The program's import of RegisterDeviceNotificationW is pointed at a
// recorder that keeps a copy of the arguments and then calls the real one.

using RegisterFunction = HDEVNOTIFY(WINAPI *)(HANDLE, LPVOID, DWORD);
// Has to be set before anything calls recordRegister, which calls through it without a null test.
// main fills it from redirectImport and stops when that returns null.
RegisterFunction realRegister = nullptr;

// Each call overwrites the fields, so they describe the latest call; the counter is what shows
// that there was exactly one.
struct Registration
{
    int calls = 0;
    HANDLE recipient = nullptr;
    // Starts at a value other than DEVICE_NOTIFY_WINDOW_HANDLE, which is 0, so the flags check in
    // main cannot pass unless a call was recorded.
    DWORD flags = 0xFFFFFFFF;
    bool filterGiven = false;
    DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
    HDEVNOTIFY result = nullptr;
} registration;

// Reached through the patched import entry, so its signature and its WINAPI calling convention
// must stay those of the function it stands in for.
HDEVNOTIFY WINAPI recordRegister(HANDLE recipient, LPVOID filter, DWORD flags)
{
    ++registration.calls;
    registration.recipient = recipient;
    registration.flags = flags;
    registration.filterGiven = filter != nullptr;
    // The filter is copied because it belongs to the caller and need not outlive the call, while
    // main examines it afterwards. A null filter leaves the zeroed copy as it is.
    if (filter)
        std::memcpy(&registration.filter, filter, sizeof registration.filter);
    registration.result = realRegister(recipient, filter, flags);
    return registration.result;
}

// Replaces the entry of user32's RegisterDeviceNotificationW in this
// module's import table; returns the function it pointed at.
RegisterFunction redirectImport()
{
    // The handle of the running program is the address at which its image is loaded. The offsets
    // in its headers are relative to that address, hence the additions of base below.
    auto *base = reinterpret_cast<BYTE *>(GetModuleHandleW(nullptr));
    auto *dos = reinterpret_cast<IMAGE_DOS_HEADER *>(base);
    auto *nt = reinterpret_cast<IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // The loader has already written the resolved addresses into the import table, so the entry is
    // found by comparing addresses, not names.
    const ULONG_PTR target = reinterpret_cast<ULONG_PTR>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "RegisterDeviceNotificationW"));
    // Both lists end with a zero entry: the descriptors with a zero Name, the thunks of one DLL
    // with a zero Function.
    for (auto *import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + directory.VirtualAddress);
         import->Name; ++import) {
        // The case of a DLL's name in the import table is not fixed, so the comparison ignores it.
        if (lstrcmpiA(reinterpret_cast<const char *>(base + import->Name), "user32.dll") != 0)
            continue;
        for (auto *entry = reinterpret_cast<IMAGE_THUNK_DATA *>(base + import->FirstThunk); entry->u1.Function; ++entry) {
            if (entry->u1.Function != target)
                continue;
            DWORD oldProtection = 0;
            // The import table may lie in read-only memory, where the write below would fault. The
            // page is made writable for this one store, then gets its former protection back.
            VirtualProtect(&entry->u1.Function, sizeof entry->u1.Function, PAGE_READWRITE, &oldProtection);
            entry->u1.Function = reinterpret_cast<ULONG_PTR>(&recordRegister);
            VirtualProtect(&entry->u1.Function, sizeof entry->u1.Function, oldProtection, &oldProtection);
            return reinterpret_cast<RegisterFunction>(target);
        }
    }
    // Reached when the program does not import the function from user32.dll. The table is then
    // unchanged and main ends with the failed check.
    return nullptr;
}

// --- The window's messages, classified as the main window does ------------

std::vector<DeviceAction> actions;

// Every message is classified, but just paints, device changes and messages from WM_USER upwards
// are recorded, so the sizing and activation traffic of a shown window stays out of the list. A
// None is recorded too, which lets expectAction tell a message classified as None from one that
// never arrived.
LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const DeviceAction action = win32DeviceMessageAction(message, wParam, lParam);
    if (message == WM_PAINT || message == WM_DEVICECHANGE || message >= WM_USER)
        actions.push_back(action);
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        // BeginPaint validates the update region. Without it Windows would keep producing WM_PAINT
        // and the loop in pumpPending would not end.
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    // TRUE is the answer that grants a device-change request such as DBT_DEVICEQUERYREMOVE.
    if (message == WM_DEVICECHANGE)
        return TRUE;
    return DefWindowProcW(window, message, wParam, lParam);
}

const char *actionName(DeviceAction action)
{
    switch (action) {
    case DeviceAction::None: return "none";
    case DeviceAction::Paint: return "paint";
    case DeviceAction::Arrival: return "arrival";
    case DeviceAction::Removal: return "removal";
    case DeviceAction::Change: return "change";
    case DeviceAction::Unknown: return "unknown";
    }
    // Reached by a value outside the listed enumerators; the switch has no default.
    return "?";
}

// A DEV_BROADCAST_DEVICEINTERFACE_W of the USB device class with the
// given name, sized as Windows sizes it.
class InterfaceRecord
{
public:
    explicit InterfaceRecord(const wchar_t *name)
    {
        const std::size_t length = std::wcslen(name);
        const std::size_t size = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (length + 1) * sizeof(wchar_t);
        // The buffer is never smaller than the structure, because header() presents it as a whole
        // one. For an empty name the size is 28 + 2 = 30 bytes, but the structure takes 32 with
        // its padding; dbcc_size still says 30.
        bytes.assign(size < sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) ? sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) : size, 0);
        DEV_BROADCAST_DEVICEINTERFACE_W *record = header();
        record->dbcc_size = DWORD(size);
        record->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        record->dbcc_classguid = GUID_DEVINTERFACE_USB_DEVICE;
        std::memcpy(record->dbcc_name, name, (length + 1) * sizeof(wchar_t));
    }
    // Points into bytes, so it is valid only as long as this object lives. It is writable even
    // from a const object, since the message parameter it is cast to carries no const.
    DEV_BROADCAST_DEVICEINTERFACE_W *header() const
    {
        return reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W *>(const_cast<unsigned char *>(bytes.data()));
    }

private:
    std::vector<unsigned char> bytes;
};

// One message sent to the window, and what it must come to.
void expectAction(HWND window, const char *name, UINT message, WPARAM wParam, const void *header, DeviceAction expected)
{
    actions.clear();
    // The window belongs to this thread, so SendMessageW calls procedure directly and the action
    // is in the list when it returns. The record behind header has to live only that long.
    SendMessageW(window, message, wParam, reinterpret_cast<LPARAM>(header));
    const DeviceAction got = actions.empty() ? DeviceAction::None : actions.back();
    char what[160];
    std::snprintf(what, sizeof what, "%s: %s (expected %s)", name, actionName(got), actionName(expected));
    // An empty list is printed as "none" but still fails, even where None is expected, because
    // exactly one action must have been recorded.
    wintest::check(actions.size() == 1 && got == expected, what);
}

} // namespace

int main()
{
    // The import must be redirected before startDeviceNotifications runs, or its registration
    // would go straight to user32 unrecorded.
    realRegister = redirectImport();
    wintest::check(realRegister != nullptr, "the import of RegisterDeviceNotificationW is found");
    if (!realRegister)
        return wintest::result();

    HWND window = wintest::createWindow(L"Kestrin device test", procedure, WS_OVERLAPPEDWINDOW, 0,
                                        100, 100, 400, 300);
    wintest::check(window != nullptr, "test window created");
    if (!window)
        return wintest::result();

    // Registration.
    const bool started = win32Platform().startDeviceNotifications(reinterpret_cast<std::uintptr_t>(window), nullptr);
    // The reserved-field and empty-name checks below would also pass on the zeroed initial filter.
    // This count and the filterGiven check show that they look at a filter really given.
    wintest::check(registration.calls == 1, "one registration");
    wintest::check(registration.result != nullptr, "RegisterDeviceNotificationW returns a handle");
    wintest::check(started, "the notifications count as started");
    wintest::check(registration.recipient == window, "registered for the window");
    wintest::check(registration.flags == DEVICE_NOTIFY_WINDOW_HANDLE, "flags 0: notifications as window messages");
    wintest::check(registration.filterGiven, "a filter is given");
    const DEV_BROADCAST_DEVICEINTERFACE_W &filter = registration.filter;
    // The fixed part takes 28 bytes and the one-character name 2, padded to 32.
    wintest::check(filter.dbcc_size == 32, "filter size 32");
    wintest::check(filter.dbcc_devicetype == DBT_DEVTYP_DEVICEINTERFACE, "filter for device interfaces (5)");
    wintest::check(filter.dbcc_reserved == 0, "filter reserved field 0");
    wintest::check(IsEqualGUID(filter.dbcc_classguid, GUID_DEVINTERFACE_USB_DEVICE),
                   "filter class {A5DCBF10-6530-11D2-901F-00C04FB951ED}: every USB device");
    wintest::check(filter.dbcc_name[0] == 0, "filter name empty");
    // Ends the recorded registration, so that a USB device plugged in during the rest of the test
    // does not add an action through it.
    if (registration.result)
        UnregisterDeviceNotification(registration.result);

    // A paint, the way the main window gets its first one.
    ShowWindow(window, SW_SHOW);
    // Showing the window may already have painted it. The list is cleared so that the paint found
    // below comes from the invalidation that follows.
    actions.clear();
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    wintest::pumpPending();
    bool painted = false;
    // Looks for a paint anywhere in the list, since pumping may have recorded other messages as
    // well.
    for (DeviceAction action : actions)
        painted = painted || action == DeviceAction::Paint;
    wintest::check(painted, "WM_PAINT: paint");

    // The device-change messages, with the headers Windows sends.
    // Interface records carry the device's name after the fixed part, as
    // Windows sends them.
    const InterfaceRecord sensor(L"\\\\?\\USB#VID_2047&PID_0301#0001#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
    // Has the same interface class as the sensor and a name of the same form, so only the IDs in
    // the name tell the two apart.
    const InterfaceRecord mouse(L"\\\\?\\USB#VID_046D&PID_C077#5&2&0#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
    const InterfaceRecord unnamed(L"");
    // A record whose size ends inside the name: what lies beyond is not read.
    InterfaceRecord cut(L"\\\\?\\USB#VID_2047&PID_0301#0001");
    // Leaves ten characters, "\\?\USB#VI", inside the 48 bytes the record claims. The buffer still
    // holds the whole name, so a reader that ran on to the NUL would see the sensor's IDs.
    cut.header()->dbcc_size = DWORD(offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + 10 * sizeof(wchar_t));
    DEV_BROADCAST_VOLUME volume = {};
    volume.dbcv_size = sizeof volume;
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    volume.dbcv_unitmask = 1 << 4;
    DEV_BROADCAST_PORT_W port = {};
    port.dbcp_size = sizeof port;
    port.dbcp_devicetype = DBT_DEVTYP_PORT;
    DEV_BROADCAST_HANDLE deviceHandle = {};
    deviceHandle.dbch_size = sizeof deviceHandle;
    deviceHandle.dbch_devicetype = DBT_DEVTYP_HANDLE;

    // The wParam is a device event's code, which must not matter for a message other than
    // WM_DEVICECHANGE.
    expectAction(window, "paint message with parameters", WM_PAINT, DBT_DEVICEARRIVAL, nullptr, DeviceAction::Paint);
    expectAction(window, "device nodes changed", WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, nullptr, DeviceAction::Change);
    expectAction(window, "arrival of the sensor", WM_DEVICECHANGE, DBT_DEVICEARRIVAL, sensor.header(), DeviceAction::Arrival);
    expectAction(window, "arrival of another device", WM_DEVICECHANGE, DBT_DEVICEARRIVAL, mouse.header(), DeviceAction::None);
    expectAction(window, "arrival of an unnamed interface", WM_DEVICECHANGE, DBT_DEVICEARRIVAL, unnamed.header(), DeviceAction::None);
    expectAction(window, "arrival of a name cut by its record", WM_DEVICECHANGE, DBT_DEVICEARRIVAL, cut.header(), DeviceAction::None);
    expectAction(window, "arrival of a volume", WM_DEVICECHANGE, DBT_DEVICEARRIVAL, &volume, DeviceAction::None);
    expectAction(window, "arrival of a port", WM_DEVICECHANGE, DBT_DEVICEARRIVAL, &port, DeviceAction::None);
    expectAction(window, "arrival of a handle", WM_DEVICECHANGE, DBT_DEVICEARRIVAL, &deviceHandle, DeviceAction::None);
    expectAction(window, "removal of the sensor", WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, sensor.header(), DeviceAction::Removal);
    expectAction(window, "removal of another device", WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, mouse.header(), DeviceAction::None);
    expectAction(window, "removal of a volume", WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, &volume, DeviceAction::None);
    // The record pointer is null here, so the classification has to test it before reading the
    // header.
    expectAction(window, "removal without a record", WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, nullptr, DeviceAction::None);
    // Only a completed removal counts as Removal. A request or a pending removal is Unknown even
    // for the sensor, whereas arrivals and removals of other things are None.
    expectAction(window, "query remove", WM_DEVICECHANGE, DBT_DEVICEQUERYREMOVE, sensor.header(), DeviceAction::Unknown);
    expectAction(window, "remove pending", WM_DEVICECHANGE, DBT_DEVICEREMOVEPENDING, sensor.header(), DeviceAction::Unknown);
    expectAction(window, "configuration changed", WM_DEVICECHANGE, DBT_CONFIGCHANGED, nullptr, DeviceAction::Unknown);
    expectAction(window, "custom event", WM_DEVICECHANGE, DBT_CUSTOMEVENT, &deviceHandle, DeviceAction::Unknown);
    // WM_USER + 1 is high enough for procedure to record it; an ordinary lower message would leave
    // the list empty and fail the check.
    expectAction(window, "another message", WM_USER + 1, DBT_DEVICEARRIVAL, sensor.header(), DeviceAction::None);

    DestroyWindow(window);
    return wintest::result();
}
