#pragma once

namespace quarnet {

// Installs the windows' style classes on the default display; later calls do nothing.
//   quarnet-label  12 px text          quarnet-bold   bold
//   quarnet-small  11 px text          quarnet-tiny   10 px text
//   quarnet-mono   11 px monospace     quarnet-brace-warning  11 px medium, error colour
void installApplicationStyles();

} // namespace quarnet
