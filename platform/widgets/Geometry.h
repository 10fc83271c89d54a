#pragma once
// The platform's point, size and rectangle records. A TRect holds its four edges; Right and
// Bottom are exclusive, so Width() is Right - Left, as everywhere on the platform.
#include <QPoint>
#include <QRect>
#include <QSize>

#include "platform/rtl/Types.h"

struct TPoint {
    Integer X = 0;
    Integer Y = 0;

    constexpr TPoint() = default;
    constexpr TPoint(Integer AX, Integer AY) : X(AX), Y(AY) {}
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
    QPoint ToQPoint() const { return QPoint(X, Y); }
};

struct TSize {
    Integer cx = 0;
    Integer cy = 0;

    constexpr TSize() = default;
    constexpr TSize(Integer ACx, Integer ACy) : cx(ACx), cy(ACy) {}
    friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
    Integer Left = 0;
    Integer Top = 0;
    Integer Right = 0;
    Integer Bottom = 0;

    constexpr TRect() = default;
    constexpr TRect(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom)
        : Left(ALeft), Top(ATop), Right(ARight), Bottom(ABottom) {}
    constexpr TRect(const TPoint& TopLeft, const TPoint& BottomRight)
        : Left(TopLeft.X), Top(TopLeft.Y), Right(BottomRight.X), Bottom(BottomRight.Y) {}
    friend constexpr bool operator==(const TRect&, const TRect&) = default;

    // Wrapping around like the platform's 32-bit arithmetic when the edges are far apart.
    constexpr Integer Width() const { return static_cast<Integer>(Int64(Right) - Left); }
    constexpr Integer Height() const { return static_cast<Integer>(Int64(Bottom) - Top); }
    constexpr TPoint TopLeft() const { return TPoint(Left, Top); }
    constexpr TPoint BottomRight() const { return TPoint(Right, Bottom); }
    // No area: Right <= Left or Bottom <= Top.
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    // Left and top edges inside, right and bottom outside.
    constexpr bool Contains(const TPoint& P) const {
        return P.X >= Left && P.X < Right && P.Y >= Top && P.Y < Bottom;
    }

    // The same pixels as a QRect (Qt's rectangles hold width and height).
    QRect ToQRect() const { return QRect(Left, Top, Width(), Height()); }
    static TRect FromQRect(const QRect& R) {
        return TRect(R.left(), R.top(), static_cast<Integer>(Int64(R.left()) + R.width()),
                     static_cast<Integer>(Int64(R.top()) + R.height()));
    }
};

namespace rtl {
constexpr TPoint Point(Integer X, Integer Y) {
    return TPoint(X, Y);
}
constexpr TRect Rect(Integer Left, Integer Top, Integer Right, Integer Bottom) {
    return TRect(Left, Top, Right, Bottom);
}
constexpr TRect Bounds(Integer Left, Integer Top, Integer Width, Integer Height) {
    return TRect(Left, Top, static_cast<Integer>(Int64(Left) + Width),
                 static_cast<Integer>(Int64(Top) + Height));
}
// The common part of A and B; an empty rectangle (all zero) and false when they do not overlap.
bool IntersectRect(TRect& Dest, const TRect& A, const TRect& B);
// The smallest rectangle holding both; an empty one does not count.
bool UnionRect(TRect& Dest, const TRect& A, const TRect& B);
void OffsetRect(TRect& R, Integer DX, Integer DY);
void InflateRect(TRect& R, Integer DX, Integer DY);
bool PtInRect(const TRect& R, const TPoint& P);
}  // namespace rtl
