#include "frames/nDefBaseDll.h"

#include <QFileInfo>

TARNEX_IMPLEMENT_CLASS(TnBaseDef) {}

TnBaseDef::TnBaseDef(TComponent* AOwner, TClass AClass) : TComponent(AOwner) {
    CarregarListaDe(AClass != nullptr ? AClass->ClassName() : StaticClass()->ClassName());
}

TnBaseDef::~TnBaseDef() = default;

void TnBaseDef::SetList(const TStrings* Value) {
    if (Value == nullptr) {
        throw EConvertError(QStringLiteral("Não é possível atribuir nil a TStringList"));
    }
    FList->Assign(*Value);
}

void TnBaseDef::CarregarLista() {
    CarregarListaDe(QString::fromUtf8(ClassName()));
}

void TnBaseDef::CarregarListaDe(const QString& ANomeClasse) {
    const QString FileName = ANomeClasse + QStringLiteral(".ign.txt");
    if (QFileInfo(FileName).isFile()) {
        FList->LoadFromFile(FileName);
    }
}
