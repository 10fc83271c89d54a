#include "platform/widgets/Geometry.h"

#include <algorithm>

namespace rtl {

bool IntersectRect(TRect& Dest, const TRect& A, const TRect& B) {
    const TRect R(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
                  std::min(A.Bottom, B.Bottom));
    if (R.IsEmpty()) {
        Dest = TRect();
        return false;
    }
    Dest = R;
    return true;
}

bool UnionRect(TRect& Dest, const TRect& A, const TRect& B) {
    if (A.IsEmpty() && B.IsEmpty()) {
        Dest = TRect();
        return false;
    }
    if (A.IsEmpty()) {
        Dest = B;
    } else if (B.IsEmpty()) {
        Dest = A;
    } else {
        Dest = TRect(std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
                     std::max(A.Bottom, B.Bottom));
    }
    return true;
}

namespace {
// 32-bit wrapping sum, as the platform computes.
Integer Wrap(Int64 Value) {
    return static_cast<Integer>(Value);
}
}  // namespace

void OffsetRect(TRect& R, Integer DX, Integer DY) {
    R.Left = Wrap(Int64(R.Left) + DX);
    R.Right = Wrap(Int64(R.Right) + DX);
    R.Top = Wrap(Int64(R.Top) + DY);
    R.Bottom = Wrap(Int64(R.Bottom) + DY);
}

void InflateRect(TRect& R, Integer DX, Integer DY) {
    R.Left = Wrap(Int64(R.Left) - DX);
    R.Right = Wrap(Int64(R.Right) + DX);
    R.Top = Wrap(Int64(R.Top) - DY);
    R.Bottom = Wrap(Int64(R.Bottom) + DY);
}

bool PtInRect(const TRect& R, const TPoint& P) {
    return R.Contains(P);
}

}  // namespace rtl
