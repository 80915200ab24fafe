#pragma once

#include "css/ColorNotation.hpp"

#include <functional>
#include <optional>
#include <string>

namespace Gtk {
class Window;
}

namespace quarnet {

class AppDelegate;

struct ColorChoice {
    std::string title;
    ColorNotation::Color initial;
};

// The chosen colour, or none when the chooser was cancelled or closed.
using ColorAnswer = std::function<void(std::optional<ColorNotation::Color>)>;

// Asks for a colour with the platform's colour chooser (alpha included), modal on `parent`;
// it counts as an open dialog of the controller until it answers, and a controller that goes
// away closes it unanswered (closeColorChoosers).
void chooseColor(AppDelegate& controller, Gtk::Window& parent, const ColorChoice& choice,
                 ColorAnswer answer);

// Tests answer colour choosers through this seam: while set, chooseColor hands every request
// to it instead; the answer may come later, and the request counts as an open dialog until
// it does.
using ColorChooserOverride = std::function<void(const ColorChoice&, ColorAnswer)>;
void setColorChooserOverride(ColorChooserOverride override);

// Closes the controller's open colour choosers without answering them.
void closeColorChoosers(AppDelegate& controller);

} // namespace quarnet
