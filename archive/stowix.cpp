#include "archive/stowix.h"

void TStowix::SetTargetPath(const ShortString& Value) {
    targetPath_ = Value;
    if (!Value.empty() && Value.back() != '\\') targetPath_ += '\\';
}
