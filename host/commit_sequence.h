// Several finished files put in their targets' places together, with other
// names removed in the same step: all of it or none. Every old file is set
// aside first (a second link where the system has them, so a name never
// stands empty, else moved), then the new files go in and the removed names
// go; a failure halfway puts every old file back. Written once over each
// platform's primitives (host/output_file_posix.cpp,
// host/output_file_windows.cpp), which give, for a Place (where a name
// stands) and a File (an OutputFile's system):
//
//   bool prepare(File&, bool sync, std::string& error)   all but the rename
//   Place target(const File&); std::string shown(const File&)
//   bool place_of(const std::filesystem::path&, Place&, std::string& error)
//   Place beside(const Place&); a fresh name beside it, for an old file
//   Presence presence(const Place&, std::string& error)
//   Attempt link(const Place& from, const Place& to, std::string& error)
//   Attempt move_new(const Place& from, const Place& to, std::string& error)
//   void move_over(const Place& from, const Place& to)    errors ignored
//   bool remove(const Place&, std::string& error)
//   bool put(File&, const Place& target, bool sync, std::string& error)
//   void committed(File&)
//   bool sync_directory(const Place&, std::string& error)
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "host/output_file.h"
#include "host/signal_cleanup.h"

namespace standin {

enum class Presence { absent, file, directory, unknown };
enum class Attempt { done, name_taken, failed };

namespace commit_detail {

constexpr int aside_attempts = 100;

// The steps a test may make fail (commit_failing_step): true to go on.
inline bool step_goes_on(int& step, std::string& error) {
    if (commit_failing_step == 0 || ++step != commit_failing_step) return true;
    error = "failed at step " + std::to_string(step) + " (as the test asked)";
    return false;
}

template <class Platform>
struct SetAside {
    using Place = typename Platform::Place;
    Place place;
    Place aside;
    bool moved_aside = false;  // something stood at the name and is at aside
    bool linked = false;       // aside is a second link; otherwise the file was moved

    bool make(Platform& platform, int& step, std::string& error) {
        if (!step_goes_on(step, error)) return false;
        switch (platform.presence(place, error)) {
            case Presence::absent: return true;
            case Presence::directory: error = "is a directory"; return false;
            case Presence::unknown: return false;
            case Presence::file: break;
        }
        for (int attempt = 0; attempt < aside_attempts; ++attempt) {
            const Place candidate = platform.beside(place);
            Attempt a = platform.link(place, candidate, error);
            linked = a == Attempt::done;
            // No second link here (another user's file, a file system without
            // them): moved instead, unless a file with that name appeared.
            if (a == Attempt::failed) a = platform.move_new(place, candidate, error);
            if (a == Attempt::name_taken) continue;
            if (a == Attempt::failed) return false;
            aside = candidate;
            moved_aside = true;
            return true;
        }
        return false;
    }
    // The name as it was before the commit, once the new file is in its place.
    void restore(Platform& platform) const {
        std::string ignored;
        if (moved_aside)
            platform.move_over(aside, place);
        else
            (void)platform.remove(place, ignored);
    }
    // Undoes make() alone, when nothing was put at the name yet.
    void undo(Platform& platform) const {
        std::string ignored;
        if (!moved_aside) return;
        if (linked)
            (void)platform.remove(aside, ignored);
        else
            platform.move_over(aside, place);
    }
    void drop(Platform& platform) const {
        std::string ignored;
        if (moved_aside) (void)platform.remove(aside, ignored);
    }
};

}  // namespace commit_detail

// On failure error names the target that failed; in_place tells a failure to
// sync the directories after the renames from one that changed nothing.
template <class Platform>
bool commit_in_place(Platform& platform, const std::vector<typename Platform::File*>& files,
                     const std::vector<std::filesystem::path>& removed, bool sync,
                     std::string& error, bool& in_place) {
    using Aside = commit_detail::SetAside<Platform>;
    using commit_detail::step_goes_on;
    in_place = false;
    int step = 0;
    TerminationSignalsHeld held;
    for (auto* f : files)
        if (!step_goes_on(step, error) || !platform.prepare(*f, sync, error)) {
            error = platform.shown(*f) + ": " + error;
            return false;
        }
    std::vector<Aside> asides;  // the files' targets, then the removed names
    for (auto* f : files) asides.push_back(Aside{platform.target(*f), {}, false, false});
    for (const std::filesystem::path& r : removed) {
        typename Platform::Place place;
        if (!step_goes_on(step, error) || !platform.place_of(r, place, error)) {
            error = r.string() + ": " + error;
            return false;
        }
        asides.push_back(Aside{place, {}, false, false});
    }
    auto shown = [&](std::size_t i) {
        return i < files.size() ? platform.shown(*files[i]) : removed[i - files.size()].string();
    };
    for (std::size_t i = 0; i < asides.size(); ++i)
        if (!asides[i].make(platform, step, error)) {
            error = shown(i) + ": " + error;
            while (i-- > 0) asides[i].undo(platform);
            return false;
        }
    // The new files in place; then the removed names go.
    std::size_t done = 0;
    for (; done < asides.size(); ++done) {
        const Aside& a = asides[done];
        const bool ok = step_goes_on(step, error) &&
                        (done < files.size() ? platform.put(*files[done], a.place, sync, error)
                                             : (!a.linked || platform.remove(a.place, error)));
        if (!ok) break;
        if (commit_step_hook != nullptr) commit_step_hook();
    }
    if (done < asides.size()) {
        error = shown(done) + ": " + error;
        for (std::size_t i = 0; i < asides.size(); ++i)
            if (i < done)
                asides[i].restore(platform);
            else
                asides[i].undo(platform);
        return false;
    }
    for (auto* f : files) platform.committed(*f);
    for (const Aside& a : asides) a.drop(platform);
    in_place = true;
    if (sync)
        for (const Aside& a : asides)
            if (!step_goes_on(step, error) || !platform.sync_directory(a.place, error)) {
                error =
                    "the files are in place, but their directory did not reach the disk: " + error;
                return false;
            }
    return true;
}

}  // namespace standin
