#include "renderer/resources/ZubRendererImplMacro.h"

#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "renderer/include/ZubRendererResource.h"

namespace {

// Deep copies of the arguments that point at the caller's memory: a name,
// an array with the count that follows it, the names of setBlendModes. A
// null pointer is replayed as null.
struct StoredName {
  std::optional<std::string> text;
  const char* get() const { return text ? text->c_str() : nullptr; }
};

struct StoredDoubles {
  bool present = false;
  std::vector<double> values;
  const double* get() const { return present ? values.data() : nullptr; }
};

struct StoredNames {
  bool present = false;
  std::vector<StoredName> names;
  std::vector<const char*> pointers;
  const char* const* get() const { return present ? pointers.data() : nullptr; }
};

struct StoredBytes {
  bool present = false;
  std::vector<char> bytes;
  const char* get() const { return present ? bytes.data() : nullptr; }
};

size_t CountOf(int32_t a_Count) { return a_Count > 0 ? static_cast<size_t>(a_Count) : 0; }

// Capture turns an argument list into the tuple a command keeps; an array
// takes its length from the count after it, which is kept too.
inline std::tuple<> Capture() { return {}; }
template <typename Value, typename... Rest>
auto Capture(Value a_Value, Rest... a_Rest);
template <typename... Rest>
auto Capture(const char* a_pName, Rest... a_Rest);
template <typename... Rest>
auto Capture(const double* a_pValues, int32_t a_Count, Rest... a_Rest);
template <typename... Rest>
auto Capture(const char* const* a_pNames, int32_t a_Count, Rest... a_Rest);

// Numbers are kept as they are.
template <typename Value, typename... Rest>
auto Capture(Value a_Value, Rest... a_Rest) {
  static_assert(std::is_arithmetic_v<Value>, "a pointer argument needs a copy of its own");
  return std::tuple_cat(std::make_tuple(a_Value), Capture(a_Rest...));
}
template <typename... Rest>
auto Capture(const char* a_pName, Rest... a_Rest) {
  StoredName t_Name;
  if (a_pName != nullptr) {
    t_Name.text = a_pName;
  }
  return std::tuple_cat(std::make_tuple(std::move(t_Name)), Capture(a_Rest...));
}
template <typename... Rest>
auto Capture(const double* a_pValues, int32_t a_Count, Rest... a_Rest) {
  StoredDoubles t_Values;
  if (a_pValues != nullptr) {
    t_Values.present = true;
    t_Values.values.assign(a_pValues, a_pValues + CountOf(a_Count));
  }
  return std::tuple_cat(std::make_tuple(std::move(t_Values), a_Count), Capture(a_Rest...));
}
template <typename... Rest>
auto Capture(const char* const* a_pNames, int32_t a_Count, Rest... a_Rest) {
  StoredNames t_Names;
  if (a_pNames != nullptr) {
    t_Names.present = true;
    for (size_t t_Index = 0; t_Index < CountOf(a_Count); ++t_Index) {
      t_Names.names.push_back(std::get<0>(Capture(a_pNames[t_Index])));
    }
    for (const StoredName& t_Name : t_Names.names) {
      t_Names.pointers.push_back(t_Name.get());
    }
  }
  return std::tuple_cat(std::make_tuple(std::move(t_Names), a_Count), Capture(a_Rest...));
}

// What a stored value is passed to the operation as.
template <typename T, std::enable_if_t<std::is_arithmetic_v<T>, int> = 0>
T Pass(const T& a_Value) {
  return a_Value;
}
template <typename Stored>
auto Pass(const Stored& a_Stored) -> decltype(a_Stored.get()) {
  return a_Stored.get();
}

// A recorded call: the operation's member and its kept arguments.
template <typename Member, typename Values>
class ZubRendererMacroCall : public ZubRendererMacroCommand {
 public:
  ZubRendererMacroCall(Member a_Member, Values a_Values) : m_Member(a_Member), m_Values(std::move(a_Values)) {}
  void replay(ZubRenderer* a_pTarget) override {
    std::apply([&](const auto&... a_Values) { (a_pTarget->*m_Member)(Pass(a_Values)...); }, m_Values);
  }

 private:
  Member m_Member;
  Values m_Values;
};

template <typename Member, typename Values>
std::unique_ptr<ZubRendererMacroCommand> MakeCall(Member a_Member, Values a_Values) {
  return std::make_unique<ZubRendererMacroCall<Member, Values>>(a_Member, std::move(a_Values));
}

// doDrawText's bytes, which are counted, not ended by NUL.
class ZubRendererMacroDoDrawText : public ZubRendererMacroCommand {
 public:
  ZubRendererMacroDoDrawText(const char* a_pText, int32_t a_Length) : m_Length(a_Length) {
    if (a_pText != nullptr) {
      m_Text.present = true;
      m_Text.bytes.assign(a_pText, a_pText + CountOf(a_Length));
    }
  }
  void replay(ZubRenderer* a_pTarget) override { a_pTarget->doDrawText(m_Text.get(), m_Length); }

 private:
  StoredBytes m_Text;
  int32_t m_Length;
};

class ZubRendererMacroDrawImage : public ZubRendererMacroCommand {
 public:
  explicit ZubRendererMacroDrawImage(ZubRendererImageResource* a_pImage) : m_pImage(a_pImage) {}
  void replay(ZubRenderer* a_pTarget) override { a_pTarget->drawImage(m_pImage.get()); }

 private:
  std::unique_ptr<ZubRendererImageResource> m_pImage;
};

using BlendModesMember = void (ZubRenderer::*)(const char* const*, int32_t);
using GroupMember = void (ZubRenderer::*)(int32_t, int32_t);
using FontByName = void (ZubRenderer::*)(const char*, double);
using FontByHandle = void (ZubRenderer::*)(uintptr_t, double);
using NameMember = void (ZubRenderer::*)(const char*);
using HandleMember = void (ZubRenderer::*)(uintptr_t);

bool IsEmpty(const char* a_pName) { return a_pName == nullptr || a_pName[0] == '\0'; }

// The handle form of an operation by name whose name is empty, as a font or
// colour space by name is kept: such a name replays as no font or no
// colour space, never as a lookup of "".
HandleMember HandleFormOf(NameMember a_Member) {
  if (a_Member == static_cast<NameMember>(&ZubRenderer::setColorspaceStroking)) {
    return &ZubRenderer::setColorspaceStroking;
  }
  if (a_Member == static_cast<NameMember>(&ZubRenderer::setColorspaceNonstroking)) {
    return &ZubRenderer::setColorspaceNonstroking;
  }
  return nullptr;
}

}  // namespace

ZubRendererImplMacro::~ZubRendererImplMacro() {
  // First to last, as they were recorded.
  for (std::unique_ptr<ZubRendererMacroCommand>& t_Command : m_Commands) {
    t_Command.reset();
  }
}

bool ZubRendererImplMacro::replay(ZubRenderer* a_pTarget, uint64_t* a_pBudget) {
  if (a_pTarget == nullptr) {
    return true;
  }
  // By index up to the count at the start: a callback reached from a
  // replayed command may record into this panel meanwhile.
  const size_t t_Count = m_Commands.size();
  for (size_t t_Index = 0; t_Index < t_Count; ++t_Index) {
    if (a_pBudget != nullptr) {
      if (*a_pBudget == 0) {
        return false;
      }
      --*a_pBudget;
    }
    m_Commands[t_Index]->replay(a_pTarget);
  }
  return true;
}

template <typename Member, typename... Arguments>
void ZubRendererImplMacro::record(Member a_Member, Arguments... a_Arguments) {
  if constexpr (std::is_same_v<Member, BlendModesMember>) {
    if (m_Group != 0) {
      return;
    }
  }
  if constexpr (std::is_same_v<Member, GroupMember>) {
    const std::tuple<Arguments...> t_Flags(a_Arguments...);
    m_Group = a_Member == static_cast<GroupMember>(&ZubRenderer::beginTransparencyGroup) ? std::get<1>(t_Flags) : 0;
  }
  if constexpr (std::is_same_v<Member, FontByName>) {
    const std::tuple<Arguments...> t_Values(a_Arguments...);
    if (IsEmpty(std::get<0>(t_Values))) {
      m_Commands.push_back(MakeCall(static_cast<FontByHandle>(&ZubRenderer::setFont), Capture(uintptr_t{0}, std::get<1>(t_Values))));
      return;
    }
  }
  if constexpr (std::is_same_v<Member, NameMember>) {
    const HandleMember t_HandleForm = HandleFormOf(a_Member);
    if (t_HandleForm != nullptr && IsEmpty(a_Arguments...)) {
      m_Commands.push_back(MakeCall(t_HandleForm, Capture(uintptr_t{0})));
      return;
    }
  }
  m_Commands.push_back(MakeCall(a_Member, Capture(a_Arguments...)));
}

void ZubRendererImplMacro::doEndText() { record(&ZubRenderer::doEndText); }

void ZubRendererImplMacro::doMoveTextPositionSetLeading(double a_Tx, double a_Ty) {
  record(&ZubRenderer::doMoveTextPositionSetLeading, a_Tx, a_Ty);
}

int32_t ZubRendererImplMacro::doDrawText(const char* a_pText, int32_t a_Length) {
  m_Commands.push_back(std::make_unique<ZubRendererMacroDoDrawText>(a_pText, a_Length));
  return 0;
}

void ZubRendererImplMacro::drawImage(ZubRendererImageResource* a_pImage) {
  if (a_pImage != nullptr) {
    m_Commands.push_back(std::make_unique<ZubRendererMacroDrawImage>(a_pImage));
  }
}

#define ZUB_DEFINE_RECORDED(a_Kind, a_Name, a_Parameters, a_Arguments, ...)                                      \
  void ZubRendererImplMacro::a_Name a_Parameters {                                                                \
    record(static_cast<void(ZubRenderer::*) a_Parameters>(&ZubRenderer::a_Name) ZUB_RECORDED_ARGUMENTS a_Arguments); \
  }
// The argument list after the member, with its comma when it is not empty.
#define ZUB_RECORDED_ARGUMENTS(...) __VA_OPT__(, ) __VA_ARGS__
ZUB_RENDERER_ROUTED_OPERATIONS(ZUB_DEFINE_RECORDED)
#undef ZUB_RECORDED_ARGUMENTS
#undef ZUB_DEFINE_RECORDED
