#pragma once

namespace hoarvale::platform {

// How many processors this process may run on: those its affinity allows where the system tells it, else the
// machine's; at least one. A second thread pays only where it gets a processor of its own.
int ProcessorsAvailable();

}  // namespace hoarvale::platform
