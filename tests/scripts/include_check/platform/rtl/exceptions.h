#pragma once

namespace stowix {

}  // namespace stowix
