// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "tools/stowix/stream_coding_command.h"

#include "archive/stowix.h"
#include "platform/rtl/exceptions.h"
#include "tools/stowix/output_file.h"
#include "tools/stowix/progress_bar.h"

namespace stowix {

// Runs one input through the codec, or copies it unchanged for MethodStored, into an output that
// is committed only as the last step. An exception on the way therefore leaves before Commit is
// reached.
StreamCodingResult RunStreamCoding(const StreamCodingJob& job) {
    auto input = OpenInput(job.In);
    int64_t size = input->Size() - input->Position();
    // Checked before the cast to 32 bits, and before the output is opened, so an oversized input
    // fails without touching it.
    if (size > INT32_MAX) throw Exception("\"" + job.In + "\" is larger than 2 GiB, the most one stream may hold");
    auto sourceSize = static_cast<int32_t>(size);

    OutputFile output(job.Out);
    TStowix c;
    c.Key = job.Key;
    c.NoOutputLimit = job.NoLimit;
    c.CompressionLevel = job.Level;
    ProgressBar bar(job.Mode == cpCompress ? "compressing" : "expanding");
    if (job.Quiet) bar.Disable();
    // The callback holds bar by reference; both live until this function returns, and RunCodec
    // runs within that time.
    if (bar.Enabled()) c.OnShowProgress = [&bar](int32_t& p) { bar.Show(p); };

    StreamCodingResult r;
    r.BytesIn = sourceSize;
    if (job.Method == MethodStored) {
        if (sourceSize > 0) output.Stream().CopyFrom(*input, sourceSize);
        r.Checksum = 0;
        r.BytesOut = sourceSize;
    } else {
        c.RunCodec(output.Stream(), *input, sourceSize, job.DestSize, job.Method, r.Checksum, job.Mode, job.Scramble);
    }
    bar.Finish();
    output.Commit();
    return r;
}

}  // namespace stowix
