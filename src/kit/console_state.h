#pragma once
// The console as a widget or dialog found it: its output window (a window
// or a screen rectangle), cursor and attribute, and optionally the cursor
// shape, put back when the object goes, so that the caller goes on writing
// where it was however the widget ends.

#include <cstdint>

#include "kit/kit.h"
#include "kit/window.h"

namespace canvaro::kit {

class ConsoleState {
 public:
  enum class Shape { Keep, Restore };

  explicit ConsoleState(Kit& kit, Shape shape = Shape::Keep)
      : kit_(kit),
        window_(kit.OutputWindow()),
        left_(kit.OutLeft()),
        top_(kit.OutTop()),
        right_(kit.OutRight()),
        bottom_(kit.OutBottom()),
        x_(kit.WhereX()),
        y_(kit.WhereY()),
        attr_(kit.TextAttr()),
        restoreShape_(shape == Shape::Restore),
        shape_(kit.GetCursorShape()) {}
  ~ConsoleState() {
    if (window_ != nullptr) {
      window_->Select();
    } else {
      kit_.SetOutputWindow(left_, top_, right_, bottom_);
      kit_.GotoXY(x_, y_);
    }
    kit_.SetTextAttr(attr_);
    if (restoreShape_) kit_.SetCursorShape(shape_);
  }
  ConsoleState(const ConsoleState&) = delete;
  ConsoleState& operator=(const ConsoleState&) = delete;

 private:
  Kit& kit_;
  Window* window_;
  int left_, top_, right_, bottom_, x_, y_;
  std::uint8_t attr_;
  bool restoreShape_;
  CursorShape shape_;
};

}  // namespace canvaro::kit
