// Named binary properties of a form's components. Each component names the
// binary properties it keeps (TComponent::DefineProperties); the writer
// stores them under the component's and the property's name, the reader
// hands each back to the component that defines it and then ends the load
// (Loaded) of every component.
//
// Stream: i32 entry count, then per entry the component name (empty for
// the root), the property name (both an i32 byte length and UTF-16) and an
// i32 size followed by that many bytes.
#pragma once

#include "platform/rtl/Export.h"

#include <functional>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"

namespace kelbox {

class TComponent;

class KELBOX_API TFiler {
 public:
  using TStreamProc = std::function<void(TStream*)>;
  virtual ~TFiler() = default;
  // HasData false: nothing is written for the property.
  virtual void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                                    bool HasData) = 0;
};

// Writes the binary properties of Root and of the components it owns.
KELBOX_API void WriteComponentProperties(TComponent* Root, TStream* Stream);
// Reads them back from the stream's position. The whole stream is checked
// before any component hears of it: a damaged one raises EReadError and
// changes nothing. Entries of components or properties that no longer
// exist are skipped. Every component of Root is loading (csLoading) while
// the properties are handed over and gets Loaded at the end.
KELBOX_API void ReadComponentProperties(TComponent* Root, TStream* Stream);

}  // namespace kelbox
