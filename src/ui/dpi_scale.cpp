/*
 * Converts between layout units and pixels using 64-bit products, rounding positions to the
 * nearest pixel and rounding measured sizes up.
 */
#include "ui/dpi_scale.h"

#include <cstdint>

namespace orv::ui {

namespace {

// n / d to the nearest integer, halves away from zero; d > 0.
int RoundedQuotient(int64_t n, int64_t d) {
  // Example: 11 at 144 DPI is 1584 / 96: (3168 + 96) / 192 = 17; -11 gives -17.
  return static_cast<int>(n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d)));
}

}  // namespace

int TDpiScale::ToDevice(int logical) const { return RoundedQuotient(int64_t{logical} * dpi_, kLayoutDpi); }

TRect TDpiScale::ToDevice(const TRect& logical) const {
  const int left = ToDevice(logical.left), top = ToDevice(logical.top);
  return {left, top, ToDevice(logical.Right()) - left, ToDevice(logical.Bottom()) - top};
}

TRect TDpiScale::ToDeviceInParent(const TRect& logical, int parentLeft, int parentTop) const {
  const TRect inForm = ToDevice(TRect{logical.left + parentLeft, logical.top + parentTop, logical.width,
                                      logical.height});
  // The parent's origin is scaled and subtracted, so both edges land where they would in the form.
  return {inForm.left - ToDevice(parentLeft), inForm.top - ToDevice(parentTop), inForm.width, inForm.height};
}

int TDpiScale::ToLogical(int device) const { return RoundedQuotient(int64_t{device} * kLayoutDpi, dpi_); }

int TDpiScale::SizeToLogical(int device) const {
  if (device <= 0) return 0;
  // Example at 144 DPI: 17 pixels first gives 12, but ToDevice(11) is already 17, so 11.
  int logical = static_cast<int>((int64_t{device} * kLayoutDpi + dpi_ - 1) / dpi_);
  while (logical > 0 && ToDevice(logical - 1) >= device) --logical;
  return logical;
}

}  // namespace orv::ui
