/*
 * Does the matrix arithmetic through cairo's own functions, and straightens image matrices whose
 * deviation from the axes stays below one unit across the whole image.
 */
#include "renderer/values/Geometry.h"

#include <cmath>

Matrix multiplyMatrix(const Matrix& a_First, const Matrix& a_Second) {
  const cairo_matrix_t t_First = a_First.toCairo();
  const cairo_matrix_t t_Second = a_Second.toCairo();
  cairo_matrix_t t_Result;
  cairo_matrix_multiply(&t_Result, &t_First, &t_Second);
  return Matrix(t_Result);
}

bool isMatrixInvertible(const Matrix& a_Matrix) {
  // cairo_matrix_invert overwrites its argument, so it works on a copy.
  cairo_matrix_t t_Copy = a_Matrix.toCairo();
  return cairo_matrix_invert(&t_Copy) == CAIRO_STATUS_SUCCESS;
}

bool straightenImageMatrix(Matrix& a_Matrix, uint32_t a_Width, uint32_t a_Height) {
  const double t_Width = a_Width;
  const double t_Height = a_Height;
  // x moves by xy along the image's height, y by yx along its width.
  if (std::fabs(a_Matrix.xy * t_Height) < 1.0 && std::fabs(a_Matrix.yx * t_Width) < 1.0) {
    a_Matrix.xy = 0.0;
    a_Matrix.yx = 0.0;
    return true;
  }
  // The quarter-turned case: the diagonal is the small part. With xx 0.001 and width 100 it
  // amounts to 0.1 and is dropped.
  if (std::fabs(a_Matrix.xx * t_Width) < 1.0 && std::fabs(a_Matrix.yy * t_Height) < 1.0) {
    a_Matrix.xx = 0.0;
    a_Matrix.yy = 0.0;
    return true;
  }
  return false;
}
