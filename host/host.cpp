// The Host object: makes its state and itself the active host.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "host/impl.h"

namespace standin {

Host::Impl* active_state = nullptr;

Host* active_host() { return active_state == nullptr ? nullptr : &active_state->host; }

void no_active_host() {
    std::fputs("host stand-in: a service was called with no active host\n", stderr);
    std::abort();
}

Host::Host() {
    if (active_state != nullptr) throw std::logic_error("host stand-in: another Host is active");
    impl_ = std::make_unique<Impl>(*this);
    active_state = impl_.get();
}

// The parts let go of what they hold: blocks, open files, directories.
Host::~Host() { active_state = nullptr; }

}  // namespace standin
