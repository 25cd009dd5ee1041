// What every one of the sixteen wrappers does alike, one row per wrapper:
// names of any number of prefixes are answered, and secrets never reach the
// trace.
#include <ostream>
#include <string>

#include "transport/Log.h"
#include "wrappers/testing/StandInWrapperTest.h"

namespace standintest {
namespace {

struct FamilyCase {
  const char* module;
  const char* ident;
  const char* prefix;  // one the wrapper strips, sent many times over
  // A secret the wrapper writes to its engine and, where it reads engine
  // properties, reads back (none: it reads none), after the engine's last
  // job was given it under `seed` where the write does not reach it.
  const char* secretWrite;
  const char* secretRead;
  const char* seed = nullptr;
};

void PrintTo(const FamilyCase& a_Case, std::ostream* a_pOut) { *a_pOut << a_Case.ident; }

const FamilyCase kFamily[] = {
    {"print", "format", "CPR", "UserPassword", "CWRPrintUserPassword"},
    {"print", "mail", "CWRPrint", "SmtpPassword", "SmtpPassword"},
    {"view", "view", "CWRView", "CVWUserPassword", "CVWUserPassword"},
    {"pdf", "pdf", "CPDF", "OwnerPassword", "CWRPdfOwnerPassword"},
    {"job", "job", "CPR", "UserPassword", "UserPassword"},
    {"merge", "merge", "CMG", "-Password=", nullptr},
    {"rec", "rec", "CRC", "UserPassword", "UserPassword", "UserPassword"},
    {"ocr", "ocr", "OCR", "OCRPdfPassword", nullptr},
    {"gs", "gs", "CGS", "UserPassword", "UserPassword"},
    {"epdf", "epdf", "CEPDF", "UserPassword", "UserPassword"},
    {"diff", "diff", "CDIFF", "UserPassword", "UserPassword"},
    {"crypt", "crypt", "CCR", "UserPassword", "UserPassword"},
    {"dlg", "dialog", "CDG", "DGPasswort", "DGPasswort", "DGPasswort"},
    {"dlg", "rul", "CWRDlg", "SmtpPassword", "SmtpPassword", "SmtpPassword"},
    {"pad", "pad", "CPA", "UserPassword", "UserPassword"},
    {"trovixApi", "trovixApi", "CPDFTR", "UserPassword", "UserPassword"},
    {"tiftrovixApi", "tiftrovixApi", "CTIFTR", "UserPassword", "UserPassword"},
};

class WrapperFamilyTest : public StandInWrapperTest, public testing::WithParamInterface<FamilyCase> {
 protected:
  WrapperFamilyTest() : StandInWrapperTest(GetParam().module, GetParam().ident) {}

  static std::string Repeated(const char* a_pPrefix, int a_Count, const char* a_pRest) {
    std::string name;
    for (int i = 0; i < a_Count; ++i) name += a_pPrefix;
    return name + a_pRest;
  }
};

// A name nested as deep as this overflowed a job host worker's stack.
constexpr int kDeepPrefixes = 100000;

TEST_P(WrapperFamilyTest, NamesOfManyPrefixesWriteFewTraceLines) {
  const FamilyCase& c = GetParam();
  // Every line of a level shows the whole rest of the name: a line per
  // prefix would make a log quadratic in the name's length.
  const std::string name = Repeated(c.prefix, 1000, "Title");
  log.Clear();
  SetText(name.c_str(), "offen");
  ReadText(name.c_str());
  EXPECT_LT(log.Messages().size(), 100u);
}

TEST_P(WrapperFamilyTest, NamesOfAnyNumberOfPrefixesAreAnswered) {
  const FamilyCase& c = GetParam();
  // Without a log: what is asked here is the stack's depth.
  LogShutdown();
  const std::string plain = Repeated(c.prefix, 1, "Title");
  const std::string deep = Repeated(c.prefix, kDeepPrefixes, "Title");
  // The answer is the one the name of a single prefix gets, whatever it is.
  const int32_t expected = SetText(plain.c_str(), "offen");
  EXPECT_EQ(SetText(deep.c_str(), "offen"), expected);
  EXPECT_EQ(ReadText(deep.c_str()), ReadText(plain.c_str()));
  // Only prefixes: the empty name, as one prefix alone.
  const std::string only = Repeated(c.prefix, kDeepPrefixes, "");
  EXPECT_EQ(SetText(only.c_str(), "x"), SetText(c.prefix, "x"));
}

TEST_P(WrapperFamilyTest, SecretValuesStayOutOfTheTrace) {
  const FamilyCase& c = GetParam();
  constexpr char kSecret[] = "geheim123";
  log.Clear();
  // Refused or not (the rec engine takes nothing without its control
  // window), the write has its line.
  SetText(c.secretWrite, kSecret);
  if (c.secretRead != nullptr) {
    if (c.seed != nullptr) control.SetText(control.LastJob(), c.seed, kSecret);
    EXPECT_EQ(ReadText(c.secretRead), kSecret);
  }
  EXPECT_TRUE(log.Contains("<secret, 9 bytes>"));
  for (const std::string& message : log.Messages()) EXPECT_EQ(message.find(kSecret), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(EveryWrapper, WrapperFamilyTest, testing::ValuesIn(kFamily),
                         [](const testing::TestParamInfo<FamilyCase>& a_Info) { return std::string(a_Info.param.ident); });

}  // namespace
}  // namespace standintest
