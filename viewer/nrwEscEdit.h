#pragma once
// An edit box for escape sequences: it shows a string in the notation of nrwScapes
// (#27'P'#18) and reads its text back as raw characters.
//
//   Edit->SetEscapes(QString("\x1BP\x12"));   // shows #27'P'#18
//   Edit->Escapes();                          // decodes the text; EParserError when it cannot
#include <QString>

#include "platform/widgets/StdCtrls.h"

class TnrwEscEdit : public TEdit {
    TARNEX_CLASS(TnrwEscEdit, TEdit)
public:
    explicit TnrwEscEdit(TComponent* AOwner = nullptr);
    QString Escapes() const;
    void SetEscapes(const QString& Value);
};
