#include "platform/win/console.h"

TConsoleOutput::TConsoleOutput(std::string caption) : caption_(std::move(caption)) {}

TConsoleOutput::~TConsoleOutput() = default;
