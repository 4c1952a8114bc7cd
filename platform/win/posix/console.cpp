#include "platform/win/console.h"

namespace stowix {

TConsoleOutput::TConsoleOutput(std::string caption) : caption_(std::move(caption)) {}

TConsoleOutput::~TConsoleOutput() = default;

}  // namespace stowix
