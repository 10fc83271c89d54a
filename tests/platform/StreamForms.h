#pragma once
// One component stream in the other form, for the streaming tests and the streaming fuzz target.
#include <QByteArray>

#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"

inline QByteArray TextToBinary(const QByteArray& Text) {
    TBytesStream In(Text);
    TBytesStream Out;
    rtl::ObjectTextToBinary(In, Out);
    return Out.Bytes();
}

inline QByteArray BinaryToText(const QByteArray& Binary) {
    TBytesStream In(Binary);
    TBytesStream Out;
    rtl::ObjectBinaryToText(In, Out);
    return Out.Bytes();
}
