// Stand-in for the dialog engine "zubdialg.dll": every export of the dialog
// and rule dialog wrappers, over the stand-in framework (built once more
// without the last one, STANDIN_LACKS_ZubDlgOnDynamicTableRowCount). No dialog appears:
// a "dialog" is its form file, a script whose lines fire callbacks, each
//
//   trigger;engine callback name;key=value;...
//
// where the trigger is "modal" (ZubDoModal), "modeless" (ZubDoModeless),
// "form" (ZubDlgLoadForm), "action:<text>" (ZubExecuteAction) or the name of
// a form event export ("ZubDlgOnControl", ...). Keys: control, index, value,
// next, nextindex, direction, names (a,b,c), insert, copy, old, new, first,
// second, number, fourth, entry, prop, capacity, x, y, text, caption, type,
// quiet. Two lines are no callback: "modal;button;text=OK;return=0" sets
// what ZubDoModal writes and answers, "modeless;stop;control=X;return=N"
// calls the stop entry of the modeless run. The form file is the HTML file of
// ZubLoadHtml, or the rule dialog's "DGFormFilename".
//
// A parent window given to ZubLoadHtml must exist on the X server; a modal
// run with one shows its window (class "ZubDialog") inside it while its
// callbacks run. Every call and callback goes to the call log, which the
// option "StandIn.CallLog" hands out (and forgets) piecewise.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/engines/StandIn.h"
#include "tests/engines/StandInRemote.h"
#include "wrappers/dialog/DialogEngineExports.h"

using namespace dialog_engine;
using standin::Engine;
using standin::Split;

extern "C" {
// The slot argument is dropped, as a prototype needs only name, result and params. A definition
// below that departs from the wrapper's list fails to compile as a conflicting C declaration.
#define DIALOG_DECLARE(slot, name, result, params) __attribute__((visibility("default"))) result name params;
ZUB_DIALOG_EXPORTS(DIALOG_DECLARE)
#undef DIALOG_DECLARE
}

namespace {

constexpr int32_t kVersion = 0x03010002;
constexpr int32_t kErrorNoFile = 2;
constexpr int32_t kErrorNoWindow = 12;
// This key and the next two hold the engine's own state for a handle. They live in the same
// property store that callers fill through the option and property exports.
constexpr char kHtmlFile[] = "StandIn.HtmlFile";
constexpr char kParent[] = "StandIn.Parent";
constexpr char kPosition[] = "StandIn.Position";

using Fields = std::map<std::string, std::string>;

// One script line cut into its parts: "modal;DGOnEnterCB;control=Name;index=2" gives the trigger
// "modal", the callback "DGOnEnterCB" and the fields control=Name and index=2. Values stay text
// until Number converts them.
struct Line {
  std::string trigger;
  std::string callback;
  Fields fields;
};

// Keeps null away from %s and from std::string, which both need a real string.
const char* Text(const char* text) { return text != nullptr ? text : "(null)"; }

// Returns a copy, so the text stays valid when a callback later replaces the property. A missing
// property and an empty one look alike to the caller.
std::string StoredText(int32_t handle, const char* name) {
  const standin::Property* p = Engine().Find(handle, name);
  return p != nullptr ? p->bytes : std::string();
}

// The fallback comes back when the property is missing, is not an integer or has fewer than four
// bytes; a number stored as text is not parsed. The value is copied out with memcpy because a
// string's bytes promise no alignment for an int32_t.
int32_t StoredInt(int32_t handle, const char* name, int32_t fallback) {
  const standin::Property* p = Engine().Find(handle, name);
  int32_t value = fallback;
  if (p != nullptr && p->kind == STANDIN_INT && p->bytes.size() >= sizeof value) std::memcpy(&value, p->bytes.data(), 4);
  return value;
}

// Stores the four bytes in the machine's own order, which is the form StoredInt reads back.
void StoreInt(int32_t handle, const char* name, int32_t value) {
  standin::Property p;
  p.kind = STANDIN_INT;
  p.bytes.assign(reinterpret_cast<const char*>(&value), sizeof value);
  Engine().Store(handle, name, std::move(p));
}

void StoreText(int32_t handle, const char* name, const char* text) {
  standin::Property p;
  p.bytes = text != nullptr ? text : "";
  Engine().Store(handle, name, std::move(p));
}

// The form file's lines of `trigger`; none when the file cannot be read.
std::vector<Line> Script(int32_t handle, const std::string& trigger) {
  // The rule dialog's file name wins over the file of ZubLoadHtml when a handle has both. The file
  // is opened anew on each call, so an edited script takes effect with the next trigger.
  std::string path = StoredText(handle, "DGFormFilename");
  if (path.empty()) path = StoredText(handle, kHtmlFile);
  std::vector<Line> lines;
  std::ifstream file(path);
  std::string text;
  while (std::getline(file, text)) {
    if (text.empty() || text[0] == '#') continue;
    const std::vector<std::string> parts = Split(text, ';');
    if (parts.size() < 2 || parts[0] != trigger) continue;
    Line line{parts[0], parts[1], {}};
    for (size_t i = 2; i < parts.size(); ++i) {
      const size_t equals = parts[i].find('=');
      // Only the first '=' splits, so "text=a=b" gives the key text and the value "a=b". A part
      // without '=' becomes a key with an empty value, and a repeated key keeps its last value. A
      // value cannot contain ';', since Split has already cut there.
      line.fields[parts[i].substr(0, equals)] = equals == std::string::npos ? "" : parts[i].substr(equals + 1);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string Field(const Line& line, const char* key) {
  auto it = line.fields.find(key);
  return it != line.fields.end() ? it->second : "";
}

// A missing key gives an empty string, which atoi turns into 0, so a script may leave out each
// number that is 0.
int32_t Number(const Line& line, const char* key) { return std::atoi(Field(line, key).c_str()); }

// Guard bytes behind a buffer the engine hands a callback show a copy-back that overruns it.
constexpr size_t kGuard = 16;
// Expects a buffer of capacity + kGuard bytes that was filled with '~' before the callback ran.
// With a capacity of 8, bytes 8 to 23 must still be '~' afterwards.
bool Overrun(const std::vector<char>& buffer, size_t capacity) {
  return std::any_of(buffer.begin() + static_cast<std::ptrdiff_t>(capacity), buffer.end(),
                     [](char c) { return c != '~'; });
}

// The property store keeps callbacks as integers. Fn must be the signature the application
// registered under that name, because a call through a different function type is undefined.
template <typename Fn>
Fn* Entry(intptr_t address) {
  return reinterpret_cast<Fn*>(address);
}

// Looks up the function registered on the handle under the line's callback name and picks the
// argument list by that name. The answer and whatever came back through output parameters end up
// in one log line. A callback that is not set is logged and skipped, so the rest of the script
// still runs.
void Fire(int32_t handle, const Line& line) {
  standin::EngineState& engine = Engine();
  const std::string& name = line.callback;
  const standin::Property* entry = engine.Find(handle, name.c_str());
  if (entry == nullptr || entry->pointer == 0) {
    engine.Log("callback %s not set", name.c_str());
    return;
  }
  // The user pointer is stored under the callback's name plus "UserPtr", for example
  // "DGOnEnterCBUserPtr". Without one the callback gets null.
  const standin::Property* userdata = engine.Find(handle, (name + "UserPtr").c_str());
  void* user = reinterpret_cast<void*>(userdata != nullptr ? userdata->pointer : 0);
  // Copied out before the call, so nothing below depends on the stored property while the callback
  // may be changing properties itself.
  const intptr_t address = entry->pointer;

  const std::string control = Field(line, "control");
  const std::string value = Field(line, "value");
  const std::string text = Field(line, "text");
  // The struct borrows the characters of control, which therefore has to outlive the callbacks
  // that get &ref. The index is cut to 16 bits: 65537 would arrive as 1.
  const DlgControlRef ref{control.c_str(), 0, static_cast<uint16_t>(Number(line, "index"))};
  std::vector<std::string> names = Split(Field(line, "names"), ',');
  // Table callbacks take a null-terminated array of C strings. The pointers refer into names, so
  // names must not change once this list is built.
  std::vector<const char*> list;
  for (const std::string& n : names) list.push_back(n.c_str());
  list.push_back(nullptr);
  std::string detail;
  int32_t answer = 0;

  if (name == "DGOnEnterCB") {
    answer = Entry<EnterCallback_t>(address)(user, control.c_str(), Number(line, "index"), value.c_str(),
                                             Number(line, "direction"));
  } else if (name == "DGOnLeaveCB") {
    // The strings returned by Field are temporaries that live to the end of this full expression.
    // The callback can read them while it runs but must copy what it wants to keep.
    answer = Entry<LeaveCallback_t>(address)(user, control.c_str(), Number(line, "index"), value.c_str(),
                                             Field(line, "next").c_str(), Number(line, "nextindex"));
  } else if (name == "DGOnValueCB") {
    answer = Entry<ValueCallback_t>(address)(user, control.c_str(), Number(line, "index"), value.c_str());
  } else if (name == "DGOnTableCB" || name == "DGAfterOnTableCB") {
    answer = Entry<TableCallback_t>(address)(user, list.data(), Number(line, "index"), Number(line, "insert"));
  } else if (name == "DGOnDefaultCB") {
    answer = Entry<DefaultCallback_t>(address)(user);
  } else if (name == "DGOnInitCB") {
    answer = Entry<InitCallback_t>(address)(user, Field(line, "first").c_str(), Field(line, "second").c_str(),
                                            Number(line, "number"), Field(line, "fourth").c_str());
  } else if (name == "DGOnTextboxPopupCB") {
    // The callback answers through this pointer, which is read straight after it returns. If the
    // callback leaves it alone, the log shows "(null)".
    const char* entries = nullptr;
    answer = Entry<TextboxPopupCallback_t>(address)(user, control.c_str(), &entries);
    detail = std::string(" entries=") + Text(entries);
  } else if (name == "DGOnTextboxEntryCB") {
    const char* selected = nullptr;
    answer = Entry<TextboxEntryCallback_t>(address)(user, control.c_str(), Field(line, "entry").c_str(), &selected);
    detail = std::string(" selected=") + Text(selected);
  } else if (name == "DGOnAttributeChangeCB") {
    answer = Entry<AttributeChangeCallback_t>(address)(user, control.c_str(), Number(line, "copy"), value.c_str(),
                                                       Number(line, "old"), Number(line, "new"));
  } else if (name == "DGDeleteTableCB" || name == "DGDuplicateTableCB") {
    answer = Entry<TableChangeCallback_t>(address)(user, &ref, Number(line, "quiet"));
  } else if (name == "DGGetControlPropCB") {
    // A negative capacity counts as 0; converted to size_t as it is, it would become a huge buffer
    // size.
    const size_t capacity = static_cast<size_t>(std::max(Number(line, "capacity"), 0));
    std::vector<char> buffer(capacity + kGuard, '~');
    const std::string prop = Field(line, "prop");
    answer = Entry<GetControlPropCallback_t>(address)(user, &ref, prop.c_str(), buffer.data(),
                                                      static_cast<int32_t>(capacity));
    if (prop == "Value") {
      // The search for the terminator stops at capacity, so a full buffer without one is reported
      // and not read past. With a capacity of 4, "abc" and its terminator log data=abc
      // terminated=1, while four characters "abcd" log data=abcd terminated=0.
      const size_t used = strnlen(buffer.data(), capacity);
      detail = " data=" + std::string(buffer.data(), std::min(used, capacity)) +
               " terminated=" + (used < capacity ? "1" : "0");
    } else {
      int32_t flag = 0;
      // Properties other than "Value" come back as an int32_t. With a capacity below four nothing
      // is copied and the log says flag=0. A first byte that is still '~' is logged as untouched.
      if (capacity >= sizeof flag) std::memcpy(&flag, buffer.data(), sizeof flag);
      detail = capacity >= sizeof flag && buffer[0] == '~' ? " flag=untouched" : " flag=" + std::to_string(flag);
    }
    if (Overrun(buffer, capacity)) detail += " OVERRUN";
  } else if (name == "DGSetControlPropCB") {
    const std::string prop = Field(line, "prop");
    const int32_t number = Number(line, "value");
    // "Value" travels as text, and other properties as the address of an int32_t made from the
    // same script field. The number is a named local so that its address stays valid during the
    // call.
    const void* propValue = prop == "Value" ? static_cast<const void*>(value.c_str()) : &number;
    answer = Entry<SetControlPropCallback_t>(address)(user, &ref, prop.c_str(), propValue);
  } else if (name == "ZubDlgInfoTextCB") {
    answer = Entry<TooltipCallback_t>(address)(user, Number(line, "x"), Number(line, "y"), &ref, text.c_str());
  } else if (name == "ZubDlgMessageBoxCB") {
    answer = Entry<MessageBoxCallback_t>(address)(user, text.c_str(), Field(line, "caption").c_str(),
                                                  Number(line, "type"));
  } else {
    // Reached when a pointer is stored under the name but no branch knows its signature, so it
    // cannot be called. A new callback needs a branch above and its name in Setup.
    engine.Log("callback %s unknown", name.c_str());
    return;
  }
  engine.Log("callback %s -> %d%s", name.c_str(), answer, detail.c_str());
}

// Fires the lines of `trigger` on `handle` other than the two special ones.
void RunScript(int32_t handle, const std::string& trigger) {
  // The lines are all read before the first callback runs, so a callback that changes the form
  // file name affects later triggers and not this loop.
  for (const Line& line : Script(handle, trigger)) {
    if (line.callback != "button" && line.callback != "stop") Fire(handle, line);
  }
}

// The result points into lines, so the caller has to keep that vector alive. The first match wins,
// and null means that the script has no such line.
const Line* Special(const std::vector<Line>& lines, const char* callback) {
  for (const Line& line : lines) {
    if (line.callback == callback) return &line;
  }
  return nullptr;
}

// --- The parent window on the X server --------------------------------------

// One connection per question: the engine is called from any thread.
class XConnection {
 public:
  // xcb_connect returns a connection object even when it fails. That is why ok() has to be asked
  // before use and why the destructor disconnects in either case.
  XConnection() : connection_(xcb_connect(nullptr, nullptr)) {}
  ~XConnection() { xcb_disconnect(connection_); }
  // A copy would disconnect the same connection a second time.
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;
  bool ok() const { return xcb_connection_has_error(connection_) == 0; }
  xcb_connection_t* get() const { return connection_; }

 private:
  xcb_connection_t* connection_;
};

// Asks for the window's geometry, which the server answers with an error for an unknown id,
// leaving the reply null. An X server that cannot be reached also counts as no window. Reply and
// error both belong to the caller, and free accepts the one that is null.
bool WindowExists(uint32_t window) {
  XConnection x;
  if (!x.ok()) return false;
  xcb_generic_error_t* error = nullptr;
  xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), window), &error);
  const bool exists = reply != nullptr;
  std::free(reply);
  std::free(error);
  return exists;
}

// The dialog's window inside the parent while a modal run lasts.
class DialogWindow {
 public:
  // window_ stays 0 without a parent, without a connection or when the server refuses the window.
  // The destructor and shown() go by that alone, and the modal run carries on without a window.
  DialogWindow(uint32_t parent, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (parent == 0 || !x_.ok()) return;
    window_ = xcb_generate_id(x_.get());
    // Width and height are raised to at least 1 because X rejects a window of size zero. The
    // checked request lets xcb_request_check wait for a refusal, for instance when the parent has
    // gone since ZubLoadHtml.
    xcb_void_cookie_t cookie =
        xcb_create_window_checked(x_.get(), XCB_COPY_FROM_PARENT, window_, parent, static_cast<int16_t>(x),
                                  static_cast<int16_t>(y), static_cast<uint16_t>(std::max(width, 1)),
                                  static_cast<uint16_t>(std::max(height, 1)), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                                  XCB_COPY_FROM_PARENT, 0, nullptr);
    if (xcb_generic_error_t* error = xcb_request_check(x_.get(), cookie)) {
      std::free(error);
      window_ = 0;
      return;
    }
    // WM_CLASS holds the instance name and the class name, each ended by a zero byte. sizeof also
    // counts the literal's own final zero: 9 + 1 + 9 + 1 = 20 bytes.
    static const char kClass[] = "zubdialog\0ZubDialog";
    xcb_change_property(x_.get(), XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof kClass, kClass);
    xcb_aux_sync();
  }
  // This body runs before x_ is destroyed, so the connection is still open for the request. The
  // round trip makes sure the server has handled it before the modal call goes on.
  ~DialogWindow() {
    if (window_ == 0) return;
    xcb_destroy_window(x_.get(), window_);
    xcb_aux_sync();
  }
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;
  bool shown() const { return window_ != 0; }

 private:
  // A round trip: the window's requests are done when a reply comes back.
  void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(x_.get(), xcb_get_input_focus(x_.get()), nullptr)); }

  XConnection x_;
  uint32_t window_ = 0;
};

// --- Exports -----------------------------------------------------------------

struct Setup {
  // Runs while the library is being loaded, because setup is a static object. Reset comes before
  // the declarations so that they start from a fresh state. ZubDGSetProperty receives an untyped
  // pointer, so the kind of a value has to be known from its name.
  Setup() {
    standin::EngineState& engine = Engine();
    engine.Reset();
    for (const char* name :
         {"DGOnEnterCB", "DGOnLeaveCB", "DGOnValueCB", "DGOnTableCB", "DGAfterOnTableCB", "DGOnDefaultCB", "DGOnInitCB",
          "DGOnTextboxPopupCB", "DGOnTextboxEntryCB", "DGOnAttributeChangeCB", "ZubDlgMessageBoxCB", "ZubDlgInfoTextCB",
          "DGSetControlPropCB", "DGGetControlPropCB", "DGDuplicateTableCB", "DGDeleteTableCB"}) {
      engine.Declare(name, STANDIN_POINTER);
      engine.Declare((std::string(name) + "UserPtr").c_str(), STANDIN_POINTER);
    }
    engine.Declare("DGMultiCSV", STANDIN_INT);
  }
} setup;

// 0 for success as the browser exports answer; a failing export answers 1.
int16_t Answer(const char* exportName, int32_t handle) {
  // Handle 0 is refused on its own, whatever JobExists says about it, so calls without a dialog
  // handle fail here.
  if (!Engine().JobExists(handle) || handle == 0) {
    Engine().SetError(handle, standin::kErrorUnknownJob);
    return 1;
  }
  if (Engine().Failing(handle, exportName)) return 1;
  // Success clears the handle's last error. An export that finds a further problem must therefore
  // set its code after calling Answer, as ZubLoadHtml does.
  Engine().SetError(handle, 0);
  return 0;
}

// Shared body of the form event exports. The export's name doubles as the script trigger, so a
// line starting with "ZubDlgOnControl;" fires in ZubDlgOnControl. The result turns Answer's
// convention round: 1 is success and 0 failure. The lock object lives until the return, thus also
// while the callbacks run.
int32_t FormEvent(const char* exportName, int32_t handle, const std::string& detail) {
  auto lock = Engine().Enter();
  Engine().Log("%s(handle=%d,%s)", exportName, handle, detail.c_str());
  if (Answer(exportName, handle) != 0) return 0;
  RunScript(handle, exportName);
  return 1;
}

// Gives "Name[2]" for index 2 and adds " reserved=" only when that field is not 0. A null control
// reads "none", while a control with a null name reads "(null)[0]" at index 0.
std::string Shown(const DlgControlRef* control) {
  if (control == nullptr) return "none";
  DlgControlRef ref;
  std::memcpy(&ref, control, sizeof ref);
  return std::string(Text(ref.name)) + "[" + std::to_string(ref.index) + "]" +
         (ref.reserved != 0 ? " reserved=" + std::to_string(ref.reserved) : "");
}

// Counts all names up to the terminating null but spells out only the first four: six names a to f
// give "names=6:a,b,c,d". A null list gives "names=0:".
std::string ShownList(const char* const* names) {
  std::string shown;
  int32_t count = 0;
  for (const char* const* n = names; n != nullptr && *n != nullptr; ++n, ++count) {
    if (count < 4) shown += std::string(count > 0 ? "," : "") + *n;
  }
  return "names=" + std::to_string(count) + ":" + shown;
}

}  // namespace

extern "C" {

// Failure is answered as -1 in place of a handle, unlike ZubDlgCreateDialog, which returns 1 or 0
// and hands the handle out through its parameter.
int32_t ZubNewBrowser() {
  auto lock = Engine().Enter();
  int32_t handle = -1;
  const int32_t created = Engine().Failing(0, "ZubNewBrowser") ? 0 : Engine().CreateJob(&handle);
  Engine().Log("ZubNewBrowser() -> %d", created != 0 ? handle : -1);
  return created != 0 ? handle : -1;
}

int32_t ZubDlgCreateDialog(int32_t* a_pHandle) {
  auto lock = Engine().Enter();
  if (a_pHandle == nullptr || Engine().Failing(0, "ZubDlgCreateDialog")) {
    Engine().Log("ZubDlgCreateDialog() -> 0");
    return 0;
  }
  Engine().CreateJob(a_pHandle);
  Engine().Log("ZubDlgCreateDialog() -> 1 handle=%d", *a_pHandle);
  return 1;
}

// FreeJob takes the address of a handle, so it gets a local copy and the log can still print the
// caller's number. Its non-zero success becomes 0 here, as for the other browser exports.
int16_t ZubRemoveBrowser(int32_t a_Handle) {
  auto lock = Engine().Enter();
  int32_t handle = a_Handle;
  const int32_t freed = Engine().FreeJob(&handle);
  Engine().Log("ZubRemoveBrowser(handle=%d) -> %d", a_Handle, freed);
  return freed != 0 ? 0 : 1;
}

// Leaves nothing but its log entry; the handle and its properties stay as they are.
void ZubRemoveData(int32_t a_Handle) {
  auto lock = Engine().Enter();
  Engine().Log("ZubRemoveData(handle=%d)", a_Handle);
}

int16_t ZubSetDGWorkSpace(int32_t a_Handle, const char* a_pWorkspace) {
  auto lock = Engine().Enter();
  Engine().Log("ZubSetDGWorkSpace(handle=%d,workspace=%s)", a_Handle, Text(a_pWorkspace));
  return Answer("ZubSetDGWorkSpace", a_Handle);
}

int16_t ZubLoadHtml(int32_t a_Handle, int32_t a_Parent, const char* a_pHtmlFile, const char* a_pRulFile,
                    int32_t a_Reserved, int32_t a_Zero) {
  auto lock = Engine().Enter();
  // The parent is logged as "window" and not by its id, which keeps this entry the same whichever
  // id the X server gave out.
  Engine().Log("ZubLoadHtml(handle=%d,parent=%s,html=%s,rul=%s,reserved=%d,zero=%d)", a_Handle,
               a_Parent == 0 ? "0" : "window", Text(a_pHtmlFile), Text(a_pRulFile), a_Reserved, a_Zero);
  if (Answer("ZubLoadHtml", a_Handle) != 0) return 1;
  // The parent is checked before the file, so with both wrong the error is kErrorNoWindow. File
  // and parent are stored only after both checks, and a failed load leaves the earlier values in
  // place.
  if (a_Parent != 0 && !WindowExists(static_cast<uint32_t>(a_Parent))) {
    Engine().Log("no window %d", a_Parent);
    Engine().SetError(a_Handle, kErrorNoWindow);
    return 1;
  }
  if (a_pHtmlFile == nullptr || !std::ifstream(a_pHtmlFile)) {
    Engine().SetError(a_Handle, kErrorNoFile);
    return 1;
  }
  StoreText(a_Handle, kHtmlFile, a_pHtmlFile);
  StoreInt(a_Handle, kParent, a_Parent);
  return 0;
}

int16_t ZubLoadCSV(int32_t a_Handle, const char* a_pFile, int32_t a_Multi, const char* a_pCodePage) {
  auto lock = Engine().Enter();
  Engine().Log("ZubLoadCSV(handle=%d,file=%s,multi=%d,codepage=%s)", a_Handle, Text(a_pFile), a_Multi,
               Text(a_pCodePage));
  return Answer("ZubLoadCSV", a_Handle);
}

int16_t ZubSaveCSV(int32_t a_Handle, const char* a_pFile, const char* a_pCodePage) {
  auto lock = Engine().Enter();
  Engine().Log("ZubSaveCSV(handle=%d,file=%s,codepage=%s)", a_Handle, Text(a_pFile), Text(a_pCodePage));
  return Answer("ZubSaveCSV", a_Handle);
}

int16_t ZubPosHTMLWindow(int32_t a_Handle, int32_t a_X, int32_t a_Y, int32_t a_Width, int32_t a_Height) {
  auto lock = Engine().Enter();
  Engine().Log("ZubPosHTMLWindow(handle=%d,%d,%d,%d,%d)", a_Handle, a_X, a_Y, a_Width, a_Height);
  // The position is kept as one text such as "20,30,400,300", which ZubDoModal splits again when
  // it creates its window.
  StoreText(a_Handle, kPosition,
            (std::to_string(a_X) + "," + std::to_string(a_Y) + "," + std::to_string(a_Width) + "," +
             std::to_string(a_Height))
                .c_str());
  return Answer("ZubPosHTMLWindow", a_Handle);
}

// Runs the whole modal dialog within the call: the window is created, the callbacks fire, the
// window goes, and then the scripted button and result are handed out. When Answer refuses the
// call, the result is -1 and the caller's buffer is not touched.
int16_t ZubDoModal(int32_t a_Handle, char* a_pPressedButton, int32_t a_Size) {
  auto lock = Engine().Enter();
  Engine().Log("ZubDoModal(handle=%d,size=%d)", a_Handle, a_Size);
  if (Answer("ZubDoModal", a_Handle) != 0) return -1;
  // Read before the callbacks run, so the button line is fixed even if one of them changes the
  // form file name. The vector has to stay alive because button points into it.
  const std::vector<Line> lines = Script(a_Handle, "modal");
  const Line* button = Special(lines, "button");
  {
    // These defaults hold unless a stored position splits into exactly four parts; a text with
    // fewer or more is ignored as a whole.
    int32_t pos[4] = {10, 10, 200, 100};
    const std::vector<std::string> given = Split(StoredText(a_Handle, kPosition), ',');
    for (size_t i = 0; given.size() == 4 && i < 4; ++i) pos[i] = std::atoi(given[i].c_str());
    // The inner block ends the window's life after the last callback and before the result is
    // worked out.
    DialogWindow window(static_cast<uint32_t>(StoredInt(a_Handle, kParent, 0)), pos[0], pos[1], pos[2], pos[3]);
    if (window.shown()) Engine().Log("window shown");
    RunScript(a_Handle, "modal");
  }
  const std::string pressed = button != nullptr ? Field(*button, "text") : "";
  // snprintf cuts the text to the buffer and always terminates it: "Cancel" with a size of 4
  // arrives as "Can". Without a button line the caller gets an empty string.
  if (a_pPressedButton != nullptr && a_Size > 0) {
    std::snprintf(a_pPressedButton, static_cast<size_t>(a_Size), "%s", pressed.c_str());
  }
  const int32_t result = button != nullptr ? Number(*button, "return") : 0;
  // Only a negative scripted result sets an error, taken from the integer property
  // "StandIn.ModalError", or 0 when none is stored.
  if (result < 0) Engine().SetError(a_Handle, StoredInt(a_Handle, "StandIn.ModalError", 0));
  return static_cast<int16_t>(result);
}

// Nothing continues in the background: the callbacks, and after them the stop entry, run on the
// calling thread before this returns. A script without a stop line leaves a_pStop uncalled.
int16_t ZubDoModeless(int32_t a_Handle, StopCallback_t* a_pStop, void* a_pUser) {
  auto lock = Engine().Enter();
  Engine().Log("ZubDoModeless(handle=%d,stop=%s,user=%s)", a_Handle, a_pStop != nullptr ? "set" : "null",
               a_pUser != nullptr ? "set" : "null");
  if (Answer("ZubDoModeless", a_Handle) != 0) return 1;
  RunScript(a_Handle, "modeless");
  const std::vector<Line> lines = Script(a_Handle, "modeless");
  const Line* stop = Special(lines, "stop");
  if (stop != nullptr && a_pStop != nullptr) {
    // A named string, so the pointer given to a_pStop stays valid throughout that call.
    const std::string control = Field(*stop, "control");
    a_pStop(static_cast<int16_t>(Number(*stop, "return")), control.c_str(), a_pUser);
    Engine().Log("stop called");
  }
  return 0;
}

int32_t GetDialogVersion() { return kVersion; }

int32_t ZubGetLastError(int32_t a_Handle) {
  auto lock = Engine().Enter();
  Engine().Log("ZubGetLastError(handle=%d)", a_Handle);
  return Engine().LastError(a_Handle);
}

// Does not go through Answer, so asking for a text neither checks the handle nor clears its stored
// error. The text is cut to a_Size, and an absent or empty buffer gives 0.
int32_t ZubGetDGErrorString(int32_t a_Handle, int32_t a_Code, char* a_pBuffer, int32_t a_Size) {
  auto lock = Engine().Enter();
  Engine().Log("ZubGetDGErrorString(handle=%d,code=%d,size=%d)", a_Handle, a_Code, a_Size);
  if (a_pBuffer == nullptr || a_Size <= 0) return 0;
  std::snprintf(a_pBuffer, static_cast<size_t>(a_Size), "Dialogfehler %d", a_Code);
  return 1;
}

int16_t ZubSetDGOption(int32_t a_Handle, const char* a_pName, const char* a_pValue) {
  auto lock = Engine().Enter();
  int16_t result = Answer("ZubSetDGOption", a_Handle);
  if (result == 0 && a_pName != nullptr) StoreText(a_Handle, a_pName, a_pValue);
  // Logged before the special case below, so the log shows 0 for success with each option, even
  // where the caller gets 1.
  Engine().Log("ZubSetDGOption(handle=%d,name=%s,value=%s) -> %d", a_Handle, Text(a_pName), Text(a_pValue), result);
  // This option alone answers non-zero for success.
  if (a_pName != nullptr && std::strcmp(a_pName, "AdditionalValueEvents") == 0) result = result == 0 ? 1 : 0;
  return result;
}

int16_t ZubGetDGOption(int32_t a_Handle, const char* a_pName, char* a_pBuffer, uint16_t a_Size) {
  auto lock = Engine().Enter();
  if (a_pName != nullptr && std::strcmp(a_pName, "StandIn.CallLog") == 0) {
    // The log as far as it fits; the rest comes with the next reads.
    static std::string pending;
    // New log text is fetched only when the last portion has been read out. Calls made in between
    // gather in the engine's own log and follow later, which keeps the order. These reads are not
    // logged themselves and do not depend on the handle.
    if (pending.empty()) {
      pending = Engine().CallLog();
      Engine().ClearLog();
    }
    // One byte is kept for the terminator. A pending log of 250 characters read with a size of 100
    // comes in parts of 99, 99 and 52, and a part may end in the middle of an entry.
    const size_t part = a_Size > 0 ? std::min<size_t>(pending.size(), a_Size - 1u) : 0;
    // Returns before the erase, so a call without a usable buffer loses no text.
    if (a_pBuffer == nullptr || a_Size == 0) return 1;
    std::memcpy(a_pBuffer, pending.data(), part);
    a_pBuffer[part] = '\0';
    pending.erase(0, part);
    return 0;
  }
  int16_t result = Answer("ZubGetDGOption", a_Handle);
  const standin::Property* option = a_pName != nullptr ? Engine().Find(a_Handle, a_pName) : nullptr;
  // An option that was never stored fails with 1, though Answer has already cleared the last
  // error.
  if (result == 0 && option == nullptr) result = 1;
  if (result == 0 && a_pBuffer != nullptr && a_Size > 0) {
    std::snprintf(a_pBuffer, a_Size, "%s", option->bytes.c_str());
  }
  Engine().Log("ZubGetDGOption(handle=%d,name=%s,size=%u) -> %d", a_Handle, Text(a_pName), a_Size, result);
  return result;
}

int32_t ZubDGSetProperty(int32_t a_Handle, const char* a_pName, const void* a_pValue) {
  auto lock = Engine().Enter();
  // The order matters: Set runs only for a known handle and a name that is not null. The -1 takes
  // the place of a length, which this export does not receive. Success is 1 here, not 0.
  const int32_t result = Answer("ZubDGSetProperty", a_Handle) == 0 && a_pName != nullptr &&
                                 Engine().Set(a_Handle, a_pName, a_pValue, -1) != 0
                             ? 1
                             : 0;
  // The log shows the value as stored, read back after Set. Pointers appear only as "pointer" or
  // "null", since addresses change from run to run, and a failed call shows "-".
  const standin::Property* stored = result != 0 ? Engine().Find(a_Handle, a_pName) : nullptr;
  const std::string shown = stored == nullptr                 ? "-"
                            : stored->kind == STANDIN_POINTER ? (stored->pointer != 0 ? "pointer" : "null")
                            : stored->kind == STANDIN_INT     ? std::to_string(StoredInt(a_Handle, a_pName, 0))
                                                              : stored->bytes;
  Engine().Log("ZubDGSetProperty(handle=%d,name=%s,value=%s) -> %d", a_Handle, Text(a_pName), shown.c_str(), result);
  return result;
}

// Makes no log entry and skips Answer, so Get alone decides about the handle, the name and the
// buffer.
int32_t ZubDGGetProperty(int32_t a_Handle, const char* a_pName, void* a_pBuffer, int32_t a_Size) {
  auto lock = Engine().Enter();
  return Engine().Get(a_Handle, a_pName, a_pBuffer, a_Size);
}

int16_t ZubExecuteAction(int32_t a_Handle, const char* a_pAction) {
  auto lock = Engine().Enter();
  Engine().Log("ZubExecuteAction(handle=%d,action=%s)", a_Handle, Text(a_pAction));
  if (Answer("ZubExecuteAction", a_Handle) != 0 || a_pAction == nullptr) return -1;
  // The callbacks run before the answer is looked up, so a callback can still change it. With the
  // integer 7 stored under "save", the action "save" answers 7.
  RunScript(a_Handle, std::string("action:") + a_pAction);
  // An action answers what the engine holds under its text (a number), else 1.
  return static_cast<int16_t>(StoredInt(a_Handle, a_pAction, 1));
}

// Body for exports that only log their handle and give a fixed answer; they do not check the
// handle or touch its error. The first parameter must be called a_Handle because the body uses
// that name, and the parentheses make the parameter list a single macro argument.
#define DIALOG_UNUSED(name, params, args)                         \
  int32_t name params {                                           \
    auto lock = Engine().Enter();                                 \
    Engine().Log(#name "(handle=%d)", a_Handle);                  \
    return args;                                                  \
  }
DIALOG_UNUSED(ZubChangedValues, (int32_t a_Handle), 0)
DIALOG_UNUSED(ZubDoPlausiCheck, (int32_t a_Handle), 0)
DIALOG_UNUSED(ZubFlushEvents, (int32_t a_Handle), 0)
DIALOG_UNUSED(ZubSetBrowser, (int32_t a_Handle), 0)
DIALOG_UNUSED(ZubSetQuiet, (int32_t a_Handle, int32_t), 0)
DIALOG_UNUSED(ZubCloseHTML, (int32_t a_Handle), 0)
DIALOG_UNUSED(ZubReloadHTML, (int32_t a_Handle), 0)
DIALOG_UNUSED(ZubForceSubmit, (int32_t a_Handle), 0)
DIALOG_UNUSED(ZubPage, (int32_t a_Handle, int32_t), 0)
#undef DIALOG_UNUSED

int32_t ZubDlgLoadForm(int32_t a_Handle) {
  auto lock = Engine().Enter();
  // Only "DGFormFilename" counts here, although Script would fall back to the HTML file. A handle
  // without that name fails with kErrorNoFile before a callback can fire.
  const std::string form = StoredText(a_Handle, "DGFormFilename");
  Engine().Log("ZubDlgLoadForm(handle=%d,form=%s)", a_Handle, form.c_str());
  if (Answer("ZubDlgLoadForm", a_Handle) != 0) return 0;
  if (!std::ifstream(form)) {
    Engine().SetError(a_Handle, kErrorNoFile);
    return 0;
  }
  RunScript(a_Handle, "form");
  return 1;
}

// Logs the data file's name without opening it, so a missing file does not fail the call.
int32_t ZubDlgLoadData(int32_t a_Handle) {
  auto lock = Engine().Enter();
  Engine().Log("ZubDlgLoadData(handle=%d,data=%s)", a_Handle, StoredText(a_Handle, "DGDataFilename").c_str());
  return Answer("ZubDlgLoadData", a_Handle) == 0 ? 1 : 0;
}

int32_t ZubDlgOnRightClick(int32_t a_Handle, int32_t a_X, int32_t a_Y, int32_t a_One, const DlgControlRef* a_pControl) {
  return FormEvent("ZubDlgOnRightClick", a_Handle,
                   std::to_string(a_X) + "," + std::to_string(a_Y) + "," + std::to_string(a_One) + "," +
                       Shown(a_pControl));
}

int32_t ZubDlgOnControlHelp(int32_t a_Handle, int32_t a_X, int32_t a_Y, int32_t a_One,
                            const DlgControlRef* a_pControl, int32_t* a_pOut) {
  // Written before FormEvent checks the handle, so the caller finds 99 even when the event itself
  // answers 0.
  if (a_pOut != nullptr) *a_pOut = 99;
  return FormEvent("ZubDlgOnControlHelp", a_Handle,
                   std::to_string(a_X) + "," + std::to_string(a_Y) + "," + std::to_string(a_One) + "," +
                       Shown(a_pControl) + (a_pOut != nullptr ? ",out" : ",no out"));
}

int32_t ZubDlgOnCopyControls(int32_t a_Handle, const char* const* a_pNames, uint16_t a_Copy, int32_t a_Insert) {
  return FormEvent("ZubDlgOnCopyControls", a_Handle,
                   ShownList(a_pNames) + ",copy=" + std::to_string(a_Copy) + ",insert=" + std::to_string(a_Insert));
}

int32_t ZubDlgOnSetFocusControl(int32_t a_Handle, const DlgControlRef* a_pControl) {
  return FormEvent("ZubDlgOnSetFocusControl", a_Handle, Shown(a_pControl));
}

int32_t ZubDlgOnKillFocusControl(int32_t a_Handle, const DlgControlRef* a_pLeft, const DlgControlRef* a_pNext) {
  return FormEvent("ZubDlgOnKillFocusControl", a_Handle, Shown(a_pLeft) + "," + Shown(a_pNext));
}

int32_t ZubDlgOnControl(int32_t a_Handle, const DlgControlRef* a_pControl) {
  return FormEvent("ZubDlgOnControl", a_Handle, Shown(a_pControl));
}

#ifndef STANDIN_LACKS_ZubDlgOnDynamicTableRowCount
// Computes the row count before the event runs, so it is set whatever the event answers. Two names
// with index 3 give 2 * 10 + 3 = 23, which shows that both arguments arrived.
int32_t ZubDlgOnDynamicTableRowCount(int32_t a_Handle, const char* const* a_pNames, int32_t a_Index,
                                     int32_t* a_pCount) {
  int32_t names = 0;
  for (const char* const* n = a_pNames; n != nullptr && *n != nullptr; ++n) ++names;
  // The count: ten rows per name, plus the index.
  if (a_pCount != nullptr) *a_pCount = names * 10 + a_Index;
  return FormEvent("ZubDlgOnDynamicTableRowCount", a_Handle, ShownList(a_pNames) + ",index=" + std::to_string(a_Index));
}
#endif

}  // extern "C"
