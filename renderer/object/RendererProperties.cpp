/*
 * Builds a property set by walking one constant table and creating a property object for each row
 * that belongs in it. The rows decide both membership and the kind of property, so a new property
 * needs only a new row. A set built with a_DefaultsOnly skips the rows not marked for it, while a
 * full set takes the whole table.
 */
#include "renderer/object/RendererProperties.h"

#include "base/Property.h"

namespace {

struct PropertyRow {
  const char* name;
  const char* defaultText;
  // In a thread's default set.
  bool inDefaults;
  // Storing a value switches the thread's trace file.
  bool traceFile;
};

// TraceFilename, CallerApplicationname and ModuleName are the rows left out of a default set. As
// TraceFilename is the one trace row, building a default set creates no CErrorTraceProperty.
constexpr PropertyRow kProperties[] = {
    {"ModuleVersion", "1.12.6", true, false},
    {"WorkSpace", "", true, false},
    {"TraceFilename", "", false, true},
    {"InputFilename", "", true, false},
    {"OutputFilename", "", true, false},
    {"InputFormat", "", true, false},
    {"OutputFormat", "", true, false},
    {"MemoryOutputCallback", "", true, false},
    {"MemoryOutputUserdata", "", true, false},
    {"AntiAliasing", "", true, false},
    {"AntiAliasingImage", "", true, false},
    {"AntiAliasingVector", "GRAY", true, false},
    {"AntiAliasingFont", "GOOD", true, false},
    {"CallerApplicationname", "", false, false},
    {"ModuleName", "", false, false},
    {"TiffResolution", "300", true, false},
    {"TiffColorDepth", "TrueColor", true, false},
    {"PageCount", "", true, false},
    {"PrinterHDC", "", true, false},
    {"ImageAlign", "1", true, false},
};

constexpr uint32_t kBuckets = 127;

}  // namespace

CRendererPropertySet::CRendererPropertySet(bool a_DefaultsOnly) : CPropertyStore(kBuckets) {
  for (const PropertyRow& t_Row : kProperties) {
    if (a_DefaultsOnly && !t_Row.inDefaults) continue;
    // The properties register themselves in the set, which owns them.
    if (t_Row.traceFile) {
      new CErrorTraceProperty(t_Row.name, this, t_Row.defaultText);
    } else {
      new CStringProperty(t_Row.name, this, t_Row.defaultText);
    }
  }
}
