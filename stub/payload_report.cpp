#include "stub/payload_report.h"

namespace payload {

// Placeholders until the payload report is built.
int ListPayload(const std::string&, std::FILE*, std::FILE* err) {
    std::fputs("--list is not available yet\n", err);
    return 1;
}

int CheckPayload(const std::string&, std::FILE*, std::FILE* err) {
    std::fputs("--check is not available yet\n", err);
    return 1;
}

}  // namespace payload
