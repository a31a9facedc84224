// The shape a transparent window takes from its page's pixels.
#include <gtest/gtest.h>

#include "shell/gtk/page_shape.h"

namespace qv::shell::gtk {
namespace {

struct Surface {
  explicit Surface(int w, int h, double scale = 1) : s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {
    cairo_surface_set_device_scale(s, scale, scale);
  }
  ~Surface() { cairo_surface_destroy(s); }
  // Fills a logical rectangle with black at the given opacity.
  void fill(double x, double y, double w, double h, double alpha) {
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 0, 0, 0, alpha);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    cairo_destroy(cr);
  }
  cairo_surface_t* s;
};

bool inside(cairo_region_t* r, int x, int y) { return cairo_region_contains_point(r, x, y); }

TEST(PageShape, TranslucentPanelsBelongAndFaintShadowsDoNot) {
  Surface page(200, 200);
  page.fill(6, 30, 188, 188, 0.15);  // the shadow, offset below the box
  page.fill(6, 6, 188, 188, 0.35);   // the box itself
  cairo_region_t* r = opaque_region(page.s);
  EXPECT_TRUE(inside(r, 100, 100));
  EXPECT_TRUE(inside(r, 6, 6));
  EXPECT_FALSE(inside(r, 2, 2));
  EXPECT_FALSE(inside(r, 100, 196)) << "the shadow below the box is left out";
  // One band of rows: the whole box is one rectangle.
  EXPECT_EQ(cairo_region_num_rectangles(r), 1);
  cairo_region_destroy(r);
}

TEST(PageShape, DeviceScaleIsDividedOut) {
  Surface page(400, 400, 2);
  page.fill(50, 50, 20, 10, 1.0);  // logical units
  cairo_region_t* r = opaque_region(page.s);
  cairo_rectangle_int_t box;
  cairo_region_get_extents(r, &box);
  EXPECT_EQ(box.x, 50);
  EXPECT_EQ(box.y, 50);
  EXPECT_EQ(box.width, 20);
  EXPECT_EQ(box.height, 10);
  cairo_region_destroy(r);
}

TEST(PageShape, AnEmptyPageGivesAnEmptyRegion) {
  Surface page(50, 50);
  cairo_region_t* r = opaque_region(page.s);
  EXPECT_TRUE(cairo_region_is_empty(r));
  cairo_region_destroy(r);
}

}  // namespace
}  // namespace qv::shell::gtk
