// Stand-in for the signature-pad engine "zubpad32.dll": every export the pad
// wrapper binds, in both forms, over the stand-in framework (the handle-less
// form acts on job 0). Built once more as "pad-plain/" without the job form
// and without ZubPadInit (STANDIN_PAD_PLAIN).
//
// Every call goes to the call log with the values it was given; the
// signature record of ZubPadAddSignature and ZubPadGetSignData is logged
// field by field. ZubPadRegisterWindow makes a real child window ("ZubPad",
// a border of kBorder pixels) of the window given, on the X server, and
// answers it. The bio data is the job's property "StandIn.BioData"; the
// numbers "StandIn.BioLength" and "StandIn.BioFilled" make the engine report
// other lengths on its first and second call. ZubPadGetSignData fills the
// record with the texts of kSignData, adds one to the signature number and
// answers five signatures.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/engines/StandIn.h"
#include "tests/engines/StandInExports.h"
#include "tests/engines/StandInWindows.h"
#include "wrappers/pad/PadEngineExports.h"

using pad_engine::PadSignData;
using standin::Engine;

extern "C" {
// Writes most pad operations once, as a helper that takes the export's name and a job, and lets
// the two forms of the export call it with 0 or with the caller's handle. Such a helper takes the
// engine lock, turns its arguments into text and passes them to Enter, which logs the call and
// decides whether it goes on; only then does it do work of its own. Exports that need nothing
// special go straight to the shared framework helpers. Properties, errors and the log live in
// Engine(), which the Setup object prepares while the library loads.
#define ZUB_PAD_DECLARE(name, result, params) __attribute__((visibility("default"))) result name params;
ZUB_PAD_EXPORTS(ZUB_PAD_DECLARE)
#undef ZUB_PAD_DECLARE
}

namespace {

constexpr int32_t kVersion = 0x0809;
constexpr uint16_t kBorder = 2;
// Filled by position, so the values must stay in the order of the fields of PadSignData.
const PadSignData kSignData = {"PAD-7", "/tmp/sign", "vertrag.pdf", 3, 10, 20, 30, 40, "bio-7", "Zustimmung", "Meier"};

// Building a std::string from a null pointer is undefined, so texts from the caller pass through
// here before they are joined.
const char* Text(const char* text) { return text != nullptr ? text : "(null)"; }

// Its constructor runs as the library is loaded, so the engine's state is ready before a caller
// can look up an export.
struct Setup {
  Setup() {
    Engine().Reset();
    // Comes after Reset, so that the reset cannot undo it.
    Engine().Declare("CallbackPointer", STANDIN_POINTER);
  }
} setup;

// Gives the record as one line of text for the log and changes nothing. A record for page 3 at
// 10,20 and 30 by 40 has "PageNr=3,X=10,Y=20,W=30,H=40" in its middle. Reads the fields directly,
// so a null record is answered first.
std::string Record(const PadSignData* a_pData) {
  if (a_pData == nullptr) return "record=null";
  // Large enough for the worst case: 19 characters of labels and commas, five numbers of up to 11
  // characters each and the terminator make 75.
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, "PageNr=%d,X=%d,Y=%d,W=%d,H=%d", a_pData->PageNr, a_pData->X, a_pData->Y,
                a_pData->W, a_pData->H);
  return std::string("PadId=") + Text(a_pData->PadId) + ",TempPath=" + Text(a_pData->TempPath) +
         ",FileName=" + Text(a_pData->FileName) + "," + numbers + ",BioData=" + Text(a_pData->BioData) +
         ",Reason=" + Text(a_pData->Reason) + ",Name=" + Text(a_pData->Name);
}

// Reads a number that a test may have stored for the job. The fallback stands when the property is
// missing, is of another kind or holds fewer than 4 bytes. The caller must hold the engine lock,
// because the pointer leads into the engine's own storage.
int32_t Number(int32_t a_Job, const char* a_pName, int32_t a_Fallback) {
  const standin::Property* p = Engine().Find(a_Job, a_pName);
  int32_t value = a_Fallback;
  // Copied byte by byte, since the stored bytes need not be aligned for an int32_t.
  if (p != nullptr && p->kind == STANDIN_INT && p->bytes.size() >= sizeof value) std::memcpy(&value, p->bytes.data(), 4);
  return value;
}

// The common part of an export: logged, refused for an unknown job or a
// failing export.
bool Enter(const char* a_pExport, int32_t a_Job, const std::string& a_Arguments) {
  // Logged before the checks, so refused calls show up as well. The comma appears only with
  // arguments, as in "ZubPadStopSignature(job=0,window=7)". No lock is taken here; the calling
  // helper already holds it.
  Engine().Log("%s(job=%d%s%s)", a_pExport, a_Job, a_Arguments.empty() ? "" : ",", a_Arguments.c_str());
  if (!Engine().JobExists(a_Job)) {
    // Recorded under the refused job's own number.
    Engine().SetError(a_Job, standin::kErrorUnknownJob);
    return false;
  }
  // Asked only for a known job. True tells the helper to go on, false to answer 0.
  return !Engine().Failing(a_Job, a_pExport);
}

// Only formats the values for the log; no window is made or touched here.
std::string Window(int32_t a_Window, int32_t a_X, int32_t a_Y, int32_t a_Width, int32_t a_Height) {
  // Holds the longest result: 19 characters of labels, five numbers of up to 11 characters each
  // and the terminator, 75 in all.
  char text[96];
  std::snprintf(text, sizeof text, "window=%d,x=%d,y=%d,w=%d,h=%d", a_Window, a_X, a_Y, a_Width, a_Height);
  return text;
}

// Its two callers, ZubPadInit and ZubPadJobInit, are both compiled out under STANDIN_PAD_PLAIN.
// Without the attribute that build could warn of an unused function.
[[maybe_unused]] int32_t Init(const char* a_pExport, int32_t a_Job, const char* a_pProvider) {
  auto lock = Engine().Enter();
  return Enter(a_pExport, a_Job, std::string("provider=") + Text(a_pProvider)) ? 1 : 0;
}

// Logs the window and its rectangle and answers 1 unless refused; the window itself is left alone.
int32_t WithWindow(const char* a_pExport, int32_t a_Job, int32_t a_Window, int32_t a_X, int32_t a_Y, int32_t a_Width,
                   int32_t a_Height) {
  auto lock = Engine().Enter();
  return Enter(a_pExport, a_Job, Window(a_Window, a_X, a_Y, a_Width, a_Height)) ? 1 : 0;
}

// Answers the new window's id instead of 1. A refusal gives 0, which is no valid window id in X.
int32_t Register(const char* a_pExport, int32_t a_Job, int32_t a_Window, int32_t a_X, int32_t a_Y, int32_t a_Width,
                 int32_t a_Height) {
  auto lock = Engine().Enter();
  if (!Enter(a_pExport, a_Job, Window(a_Window, a_X, a_Y, a_Width, a_Height))) return 0;
  // Ids are unsigned on the X side but cross the exports as int32_t, so they are cast in both
  // directions without losing bits.
  return static_cast<int32_t>(
      standin::MakeChildWindow(static_cast<uint32_t>(a_Window), a_X, a_Y, a_Width, a_Height, kBorder, "ZubPad"));
}

// Answers 0 both for a refused call and for a window that could not be destroyed; the log line
// looks the same in both cases.
int32_t Unregister(const char* a_pExport, int32_t a_Job, int32_t a_Window) {
  auto lock = Engine().Enter();
  if (!Enter(a_pExport, a_Job, "window=" + std::to_string(a_Window))) return 0;
  return standin::DestroyChildWindow(static_cast<uint32_t>(a_Window)) ? 1 : 0;
}

// Logs the window and does nothing to it, unlike Unregister.
int32_t OnWindow(const char* a_pExport, int32_t a_Job, int32_t a_Window) {
  auto lock = Engine().Enter();
  return Enter(a_pExport, a_Job, "window=" + std::to_string(a_Window)) ? 1 : 0;
}

// Opens and writes no file: the argument only goes to the log, labelled "file=". A caller that
// expects a saved image finds none.
int32_t OnFile(const char* a_pExport, int32_t a_Job, const char* a_pFile) {
  auto lock = Engine().Enter();
  return Enter(a_pExport, a_Job, std::string("file=") + Text(a_pFile)) ? 1 : 0;
}

// Serves a protocol of two calls: with a null buffer it reports the length needed, with a buffer
// it copies up to *a_pLength bytes and writes back how many. With 7 bytes stored and no overriding
// numbers, the first call sets 7; a second call with a length of 4 copies 4 bytes and sets 4.
int32_t BioData(const char* a_pExport, int32_t a_Job, char* a_pBuffer, int32_t* a_pLength) {
  auto lock = Engine().Enter();
  // Enter stands first in the condition, so a call with a null length pointer is logged before it
  // is refused.
  if (!Enter(a_pExport, a_Job,
             std::string("buffer=") + (a_pBuffer != nullptr ? "set" : "null") +
                 ",length=" + (a_pLength != nullptr ? std::to_string(*a_pLength) : "null")) ||
      a_pLength == nullptr) {
    return 0;
  }
  const standin::Property* stored = Engine().Find(a_Job, "StandIn.BioData");
  // A missing property counts as empty data, so the call still succeeds and reports length 0
  // unless a number overrides it.
  const std::string bytes = stored != nullptr ? stored->bytes : std::string();
  if (a_pBuffer == nullptr) {
    *a_pLength = Number(a_Job, "StandIn.BioLength", static_cast<int32_t>(bytes.size()));
    return 1;
  }
  // A negative length is raised to 0 before the cast. Cast directly, it would become a huge
  // size_t, and all stored bytes would be copied.
  const size_t used = std::min(bytes.size(), static_cast<size_t>(std::max(*a_pLength, 0)));
  // Adds no terminator. "StandIn.BioFilled" changes only the length reported afterwards, not the
  // bytes copied: with 4 copied and the number set to 99, the caller is told 99.
  std::memcpy(a_pBuffer, bytes.data(), used);
  *a_pLength = Number(a_Job, "StandIn.BioFilled", static_cast<int32_t>(used));
  return 1;
}

// Only logs the record; no signature is kept for a later ZubPadGetSignData.
int32_t AddSignature(const char* a_pExport, int32_t a_Job, const PadSignData* a_pData) {
  auto lock = Engine().Enter();
  return Enter(a_pExport, a_Job, Record(a_pData)) ? 1 : 0;
}

int32_t SignData(const char* a_pExport, int32_t a_Job, const char* a_pFile, PadSignData* a_pData, int32_t* a_pSignNr,
                 int32_t* a_pCount) {
  auto lock = Engine().Enter();
  // Built before the outputs are written, so the log shows what the caller passed in. A signature
  // number of 2 is logged as 2 and comes back as 3.
  const std::string arguments = std::string("file=") + Text(a_pFile) + "," + Record(a_pData) +
                                ",signNr=" + (a_pSignNr != nullptr ? std::to_string(*a_pSignNr) : "null") +
                                ",count=" + (a_pCount != nullptr ? std::to_string(*a_pCount) : "null");
  // A refused call leaves the record, the signature number and the count as they were.
  if (!Enter(a_pExport, a_Job, arguments)) return 0;
  // Replaces the whole record, whatever the caller had put in it. Each of the three outputs is
  // optional and skipped when null.
  if (a_pData != nullptr) *a_pData = kSignData;
  if (a_pSignNr != nullptr) *a_pSignNr += 1;
  if (a_pCount != nullptr) *a_pCount = 5;
  return 1;
}

// Draws nothing. The log line puts the window and rectangle first, then file, signature number and
// realtime flag, which is not the order of the parameters.
int32_t Draw(const char* a_pExport, int32_t a_Job, int32_t a_Window, const char* a_pFile, int32_t a_SignNr,
             int32_t a_Realtime, int32_t a_X, int32_t a_Y, int32_t a_Width, int32_t a_Height) {
  auto lock = Engine().Enter();
  return Enter(a_pExport, a_Job,
               Window(a_Window, a_X, a_Y, a_Width, a_Height) + ",file=" + Text(a_pFile) +
                   ",signNr=" + std::to_string(a_SignNr) + ",realtime=" + std::to_string(a_Realtime))
             ? 1
             : 0;
}

int32_t Changed(const char* a_pExport, int32_t a_Job, const char* a_pFile, int32_t* a_pChange) {
  auto lock = Engine().Enter();
  // A null result pointer is refused after the call has been logged. Otherwise the answer is 1,
  // changed, until a test stores another number as "StandIn.Changed".
  if (!Enter(a_pExport, a_Job, std::string("file=") + Text(a_pFile)) || a_pChange == nullptr) return 0;
  *a_pChange = Number(a_Job, "StandIn.Changed", 1);
  return 1;
}

}  // namespace

extern "C" {

#ifndef STANDIN_PAD_PLAIN
// Left out together with the job exports in the plain build, while ZubPadDeInit stays.
int32_t ZubPadInit(const char* a_pProvider) { return Init("ZubPadInit", 0, a_pProvider); }
#endif
int32_t ZubPadDeInit() { return standin::Action("ZubPadDeInit", 0); }
int32_t ZubPadIsPadAvailable() { return standin::Action("ZubPadIsPadAvailable", 0); }
int32_t ZubPadStartSignature(int32_t a_Window, int32_t a_X, int32_t a_Y, int32_t a_Width, int32_t a_Height) {
  return WithWindow("ZubPadStartSignature", 0, a_Window, a_X, a_Y, a_Width, a_Height);
}
// The names without a handle end in MT and those of the job form do not, so log checks for the two
// forms must look for different names.
int32_t ZubPadRegisterWindowMT(int32_t a_Window, int32_t a_X, int32_t a_Y, int32_t a_Width, int32_t a_Height) {
  return Register("ZubPadRegisterWindowMT", 0, a_Window, a_X, a_Y, a_Width, a_Height);
}
int32_t ZubPadUnRegisterWindowMT(int32_t a_Window) { return Unregister("ZubPadUnRegisterWindowMT", 0, a_Window); }
int32_t ZubPadSaveTiffToFile(const char* a_pFile) { return OnFile("ZubPadSaveTiffToFile", 0, a_pFile); }
int32_t ZubPadSaveDibToFile(const char* a_pFile) { return OnFile("ZubPadSaveDibToFile", 0, a_pFile); }
int32_t ZubPadGetBioData(char* a_pBuffer, int32_t* a_pLength) {
  return BioData("ZubPadGetBioData", 0, a_pBuffer, a_pLength);
}
int32_t ZubPadStopSignature(int32_t a_Window) { return OnWindow("ZubPadStopSignature", 0, a_Window); }
int32_t ZubPadAddSignature(const PadSignData* a_pData) { return AddSignature("ZubPadAddSignature", 0, a_pData); }
int32_t ZubPadGetSignData(const char* a_pFile, PadSignData* a_pData, int32_t* a_pSignNr, int32_t* a_pCount) {
  return SignData("ZubPadGetSignData", 0, a_pFile, a_pData, a_pSignNr, a_pCount);
}
int32_t ZubPadDrawSignature(int32_t a_Window, const char* a_pFile, int32_t a_SignNr, int32_t a_Realtime, int32_t a_X,
                            int32_t a_Y, int32_t a_Width, int32_t a_Height) {
  return Draw("ZubPadDrawSignature", 0, a_Window, a_pFile, a_SignNr, a_Realtime, a_X, a_Y, a_Width, a_Height);
}
int32_t ZubPadHasDocumentChanged(const char* a_pFile, int32_t* a_pChange) {
  return Changed("ZubPadHasDocumentChanged", 0, a_pFile, a_pChange);
}
int32_t ZubPadSetSignImage(const char* a_pFile) { return OnFile("ZubPadSetSignImage", 0, a_pFile); }
// Shares OnFile, so the text given here appears in the log as "file=" although it is no path.
int32_t ZubPadSetSignText(const char* a_pText) { return OnFile("ZubPadSetSignText", 0, a_pText); }
// Neither form of this export has a length parameter, so both pass -1.
int32_t ZubPadSetProperty(const char* a_pName, const void* a_pValue) {
  return standin::SetProperty("ZubPadSetProperty", 0, a_pName, a_pValue, -1);
}
int32_t ZubPadGetProperty(const char* a_pName, void* a_pBuffer, int32_t a_Size) {
  return standin::GetProperty("ZubPadGetProperty", 0, a_pName, a_pBuffer, a_Size);
}
int32_t ZubPadGetPadType(int32_t* a_pOut) { return standin::Word("ZubPadGetPadType", 0, a_pOut, 1); }
int32_t ZubPadGetVersion(int32_t* a_pOut) { return standin::Word("ZubPadGetVersion", 0, a_pOut, kVersion); }
int32_t ZubPadGetVersionText(char* a_pBuffer, int32_t a_Size) {
  return standin::VersionText("ZubPadGetVersionText", "Pad stand-in 8.9", a_pBuffer, a_Size);
}
int32_t ZubPadGetLastError(int32_t* a_pOut) { return standin::LastError("ZubPadGetLastError", 0, a_pOut); }
int32_t ZubPadGetLastErrorText(char* a_pBuffer, int32_t a_Size) {
  return standin::LastErrorText("ZubPadGetLastErrorText", 0, a_pBuffer, a_Size);
}
int32_t ZubPadGetErrorText(int32_t a_Error, char* a_pBuffer, int32_t a_Size) {
  return standin::ErrorText("ZubPadGetErrorText", 0, a_Error, a_pBuffer, a_Size);
}

#ifndef STANDIN_PAD_PLAIN
// Names the second parameter "zero", where the other engines' creation exports say "reserved".
int32_t ZubPadJobCreate(int32_t* a_pJob, int32_t a_Zero) {
  return standin::CreateJob("ZubPadJobCreate", "zero", a_pJob, a_Zero);
}
int32_t ZubPadJobFree(int32_t* a_pJob) { return standin::FreeJob("ZubPadJobFree", a_pJob); }
int32_t ZubPadJobInit(int32_t a_Job, const char* a_pProvider) { return Init("ZubPadJobInit", a_Job, a_pProvider); }
int32_t ZubPadJobDeInit(int32_t a_Job) { return standin::Action("ZubPadJobDeInit", a_Job); }
int32_t ZubPadJobIsPadAvailable(int32_t a_Job) { return standin::Action("ZubPadJobIsPadAvailable", a_Job); }
int32_t ZubPadJobStartSignature(int32_t a_Job, int32_t a_Window, int32_t a_X, int32_t a_Y, int32_t a_Width,
                                int32_t a_Height) {
  return WithWindow("ZubPadJobStartSignature", a_Job, a_Window, a_X, a_Y, a_Width, a_Height);
}
int32_t ZubPadJobRegisterWindow(int32_t a_Job, int32_t a_Window, int32_t a_X, int32_t a_Y, int32_t a_Width,
                                int32_t a_Height) {
  return Register("ZubPadJobRegisterWindow", a_Job, a_Window, a_X, a_Y, a_Width, a_Height);
}
// Shares the window code with the form without a handle; only the logged name and the job differ.
int32_t ZubPadJobUnRegisterWindow(int32_t a_Job, int32_t a_Window) {
  return Unregister("ZubPadJobUnRegisterWindow", a_Job, a_Window);
}
int32_t ZubPadJobSaveTiffToFile(int32_t a_Job, const char* a_pFile) {
  return OnFile("ZubPadJobSaveTiffToFile", a_Job, a_pFile);
}
int32_t ZubPadJobSaveDibToFile(int32_t a_Job, const char* a_pFile) {
  return OnFile("ZubPadJobSaveDibToFile", a_Job, a_pFile);
}
// The data and the overriding numbers are looked up under this job's number, so a test must store
// them for the job it asks about.
int32_t ZubPadJobGetBioData(int32_t a_Job, char* a_pBuffer, int32_t* a_pLength) {
  return BioData("ZubPadJobGetBioData", a_Job, a_pBuffer, a_pLength);
}
int32_t ZubPadJobStopSignature(int32_t a_Job, int32_t a_Window) {
  return OnWindow("ZubPadJobStopSignature", a_Job, a_Window);
}
int32_t ZubPadJobAddSignature(int32_t a_Job, const PadSignData* a_pData) {
  return AddSignature("ZubPadJobAddSignature", a_Job, a_pData);
}
int32_t ZubPadJobGetSignData(int32_t a_Job, const char* a_pFile, PadSignData* a_pData, int32_t* a_pSignNr,
                             int32_t* a_pCount) {
  return SignData("ZubPadJobGetSignData", a_Job, a_pFile, a_pData, a_pSignNr, a_pCount);
}
int32_t ZubPadJobDrawSignature(int32_t a_Job, int32_t a_Window, const char* a_pFile, int32_t a_SignNr,
                               int32_t a_Realtime, int32_t a_X, int32_t a_Y, int32_t a_Width, int32_t a_Height) {
  return Draw("ZubPadJobDrawSignature", a_Job, a_Window, a_pFile, a_SignNr, a_Realtime, a_X, a_Y, a_Width, a_Height);
}
int32_t ZubPadJobHasDocumentChanged(int32_t a_Job, const char* a_pFile, int32_t* a_pChange) {
  return Changed("ZubPadJobHasDocumentChanged", a_Job, a_pFile, a_pChange);
}
int32_t ZubPadJobSetProperty(int32_t a_Job, const char* a_pName, const void* a_pValue) {
  return standin::SetProperty("ZubPadJobSetProperty", a_Job, a_pName, a_pValue, -1);
}
int32_t ZubPadJobGetProperty(int32_t a_Job, const char* a_pName, void* a_pBuffer, int32_t a_Size) {
  return standin::GetProperty("ZubPadJobGetProperty", a_Job, a_pName, a_pBuffer, a_Size);
}
int32_t ZubPadJobGetError(int32_t a_Job, int32_t* a_pOut) { return standin::LastError("ZubPadJobGetError", a_Job, a_pOut); }
int32_t ZubPadJobGetErrorText(int32_t a_Job, char* a_pBuffer, int32_t a_Size) {
  return standin::LastErrorText("ZubPadJobGetErrorText", a_Job, a_pBuffer, a_Size);
}
#endif

}  // extern "C"
