// Placeholder until the CSS model lands.
