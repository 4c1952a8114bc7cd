// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#include "archive/parallel_compress.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "archive/spill_stream.h"
#include "platform/rtl/exceptions.h"

namespace stowix {

namespace {
// One entry on its way: coded by a worker, then appended and dropped by the
// calling thread. Guarded by Pool::mutex until Done, owned by the appender
// after.
struct Slot {
    std::unique_ptr<TSpillStream> Coded;
    TWriterEntry Entry;
    std::exception_ptr Error;
    bool Unopened = false;   // the error is the file's EFOpenError
    bool Done = false;
};

class Pool {
public:
    Pool(const TArchiveWriter& writer, const std::vector<TFileToAdd>& files, uint8_t method,
         const TParallelSettings& settings)
        : writer_(writer), files_(files), method_(method),
          maxInFlight_(static_cast<std::size_t>(settings.MaxInFlight > 0 ? settings.MaxInFlight
                                                                         : 4 * settings.Threads)),
          spillBytes_(settings.SpillBytes > 0
                          ? settings.SpillBytes
                          : std::max<int64_t>(256 << 10, (int64_t{64} << 20) / static_cast<int64_t>(maxInFlight_))),
          slots_(files.size()) {
        const int workers = std::max(1, std::min<int>(settings.Threads, static_cast<int>(files.size())));
        threads_.reserve(static_cast<std::size_t>(workers));
        for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
    }

    // Stops the workers at their next entry and waits for them, also when
    // the appender leaves early with an error.
    ~Pool() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        workFree_.notify_all();
        for (auto& t : threads_) t.join();
    }

    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Waits until entry i is coded. Its error, if any, is the caller's to
    // raise or pass over.
    Slot& Take(std::size_t i) {
        std::unique_lock lock(mutex_);
        entryDone_.wait(lock, [&] { return slots_[i].Done; });
        return slots_[i];
    }

    // Entry i has been appended: its data goes and a worker may take the
    // next one.
    void Release(std::size_t i) {
        {
            std::lock_guard lock(mutex_);
            slots_[i].Coded.reset();
            appended_ = i + 1;
        }
        workFree_.notify_one();
    }

private:
    void Work() {
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock lock(mutex_);
                workFree_.wait(lock, [&] { return stop_ || next_ >= files_.size() || next_ - appended_ < maxInFlight_; });
                if (stop_ || next_ >= files_.size()) return;
                i = next_++;
            }
            auto coded = std::make_unique<TSpillStream>(spillBytes_);
            TWriterEntry entry;
            std::exception_ptr error;
            bool unopened = false;
            try {
                entry = writer_.CodeFile(files_[i].HostPath, files_[i].Name, method_, *coded, false);
            } catch (const EFOpenError&) {
                error = std::current_exception();
                unopened = true;
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard lock(mutex_);
                slots_[i].Coded = std::move(coded);
                slots_[i].Entry = std::move(entry);
                slots_[i].Error = error;
                slots_[i].Unopened = unopened;
                slots_[i].Done = true;
                // Entries after a failed one are never appended (a file
                // that could not be opened may be passed over: the others
                // go on).
                if (error && !unopened) stop_ = true;
            }
            // One appender waits here; the workers wait on workFree_ alone.
            entryDone_.notify_one();
        }
    }

    const TArchiveWriter& writer_;
    const std::vector<TFileToAdd>& files_;
    const uint8_t method_;
    const std::size_t maxInFlight_;
    const int64_t spillBytes_;

    std::mutex mutex_;
    std::condition_variable workFree_;   // an entry may be taken, or stop
    std::condition_variable entryDone_;  // a worker finished an entry
    std::vector<Slot> slots_;
    std::size_t next_ = 0;      // first entry no worker has taken
    std::size_t appended_ = 0;  // entries appended so far
    bool stop_ = false;
    std::vector<std::thread> threads_;  // last: started after the rest is set up
};
}  // namespace

std::vector<TWriterEntry> AddFilesInParallel(TArchiveWriter& writer, const std::vector<TFileToAdd>& files,
                                             uint8_t method, const TParallelSettings& settings,
                                             const TEntryAdded& added, const TEntryRefused& refused) {
    if (method == MethodCustom) throw Exception("The custom method cannot be coded on several threads");
    if (settings.Threads < 1) throw Exception("At least one thread is needed to code entries");
    std::vector<TWriterEntry> result;
    result.reserve(files.size());
    Pool pool(writer, files, method, settings);
    for (std::size_t i = 0; i < files.size(); ++i) {
        Slot& slot = pool.Take(i);
        if (slot.Error) {
            if (!slot.Unopened || !refused) std::rethrow_exception(slot.Error);
            try {
                std::rethrow_exception(slot.Error);
            } catch (const EFOpenError& e) {
                pool.Release(i);
                refused(files[i], e);
            }
            continue;
        }
        result.push_back(writer.AddCoded(slot.Entry, *slot.Coded));
        pool.Release(i);
        if (added) added(result.back());
    }
    return result;
}

}  // namespace stowix
