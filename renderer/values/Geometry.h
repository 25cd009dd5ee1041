// The affine matrix, point and rectangle that the drawing contexts share.
#pragma once

#include <cairo.h>

#include <cstdint>

// cairo's affine matrix in cairo's order: x' = xx*x + xy*y + x0,
// y' = yx*x + yy*y + y0. The default is the identity.
struct Matrix {
  Matrix() = default;
  Matrix(double a_Xx, double a_Yx, double a_Xy, double a_Yy, double a_X0, double a_Y0)
      : xx(a_Xx), yx(a_Yx), xy(a_Xy), yy(a_Yy), x0(a_X0), y0(a_Y0) {}
  explicit Matrix(const cairo_matrix_t& a_Matrix)
      : Matrix(a_Matrix.xx, a_Matrix.yx, a_Matrix.xy, a_Matrix.yy, a_Matrix.x0, a_Matrix.y0) {}

  cairo_matrix_t toCairo() const { return {xx, yx, xy, yy, x0, y0}; }
  bool operator==(const Matrix&) const = default;

  double xx = 1.0;
  double yx = 0.0;
  double xy = 0.0;
  double yy = 1.0;
  double x0 = 0.0;
  double y0 = 0.0;
};

struct Point {
  double x = 0.0;
  double y = 0.0;
};

struct Rectangle {
  double area() const { return width * height; }

  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
};

// The transformation that applies a_First and then a_Second.
Matrix multiplyMatrix(const Matrix& a_First, const Matrix& a_Second);

// Whether cairo can invert the matrix (finite, non-zero determinant); a
// matrix cairo cannot invert puts a cairo context into an error state.
bool isMatrixInvertible(const Matrix& a_Matrix);

// Drops a skew or a diagonal part worth less than one unit over an image of
// the given pixel size, so that the image lands axis-aligned (or turned by a
// quarter). Answers whether the matrix was changed.
bool straightenImageMatrix(Matrix& a_Matrix, uint32_t a_Width, uint32_t a_Height);
