// SPDX-FileCopyrightText: 2026 the stowix authors
// SPDX-License-Identifier: Zlib
#pragma once
// Work on many items side by side whose results are taken in order: worker
// threads compute item after item, and the calling thread commits each
// result at its turn (index 0, 1, 2, ...), so that what the commit step does
// (placing a file, printing a line, reporting an error) happens in the order
// a one-thread loop would follow.
//
// Memory stays bounded whatever the number of items: at most `window` items
// are computed or waiting for their turn at any time. An item that must run
// alone (MustRunAlone true) waits until every item before it is committed,
// runs on the calling thread, and no worker starts an item behind it before
// it is committed. An exception out of work is raised at the item's turn;
// the workers then stop once their current item is done.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace stowix {

template <class Result>
struct OrderedWork {
    std::size_t Count = 0;
    int Threads = 1;         // worker threads, at least 1
    std::size_t Window = 0;  // items in flight; 0: eight per thread, at most 2048
    std::function<bool(std::size_t)> MustRunAlone = [](std::size_t) { return false; };
    // worker in [0, Threads) on a worker thread, Threads on the calling thread.
    std::function<Result(int worker, std::size_t index)> Work;
    std::function<void(std::size_t index, Result&)> Commit;

    void Run() {
        const std::size_t window = Window ? Window : std::min<std::size_t>(static_cast<std::size_t>(8 * Threads), 2048);
        struct Slot {
            std::optional<Result> Value;
            std::exception_ptr Error;
            bool Ready = false;
        };
        std::vector<Slot> slots(window);
        std::mutex m;
        std::condition_variable cv;    // workers wait here for an item they may take
        std::condition_variable done;  // the calling thread waits here for the item at its turn
        std::size_t next = 0, committed = 0;
        bool stop = false;

        auto worker = [&](int w) {
            std::unique_lock<std::mutex> lock(m);
            for (;;) {
                cv.wait(lock, [&] {
                    return stop || next >= Count || (next < committed + window && !MustRunAlone(next));
                });
                if (stop || next >= Count) return;
                const std::size_t i = next++;
                lock.unlock();
                std::optional<Result> value;
                std::exception_ptr error;
                try {
                    value.emplace(Work(w, i));
                } catch (...) {
                    error = std::current_exception();
                }
                lock.lock();
                Slot& s = slots[i % window];
                s.Value = std::move(value);
                s.Error = error;
                s.Ready = true;
                if (i == committed) done.notify_one();
            }
        };

        // Whatever way the loop ends, the workers stop and are joined.
        struct Joiner {
            std::vector<std::thread> Threads;
            std::mutex& M;
            std::condition_variable& Cv;
            bool& Stop;
            ~Joiner() {
                {
                    std::lock_guard<std::mutex> lock(M);
                    Stop = true;
                }
                Cv.notify_all();
                for (auto& t : Threads) t.join();
            }
        } joiner{{}, m, cv, stop};
        for (int w = 0; w < Threads; ++w) joiner.Threads.emplace_back(worker, w);

        while (committed < Count) {
            std::unique_lock<std::mutex> lock(m);
            if (committed == next && MustRunAlone(committed)) {
                lock.unlock();
                Result value = Work(Threads, committed);
                Commit(committed, value);
                lock.lock();
                ++next;
                ++committed;
                cv.notify_all();
                continue;
            }
            done.wait(lock, [&] { return slots[committed % window].Ready; });
            Slot& s = slots[committed % window];
            std::optional<Result> value = std::move(s.Value);
            const std::exception_ptr error = s.Error;
            s = Slot();
            lock.unlock();
            if (error) std::rethrow_exception(error);
            Commit(committed, *value);
            lock.lock();
            ++committed;
            cv.notify_one();  // one more item may start
        }
    }
};

}  // namespace stowix
