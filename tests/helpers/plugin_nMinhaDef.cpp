// A plug-in definition for the multi-data frame: "nMinhaDef.dll" offers TnMinhaDef through
// "GetClass". Its framework symbols resolve against the program that loads it.
#include <QDir>
#include <QFile>

#include "frames/nDefBaseDll.h"

namespace {

class TnMinhaDef : public TnBaseDef {
    TARNEX_CLASS(TnMinhaDef, TnBaseDef)
public:
    explicit TnMinhaDef(TComponent* AOwner = nullptr, TClass AClass = nullptr)
        : TnBaseDef(AOwner, AClass != nullptr ? AClass : StaticClass()) {}
    // Writes "gerado.txt" into the folder: "pacote" when asked to change the package.
    QString Gerar(const QString& ADirBase, bool AAlterarPacote) override {
        QFile Arquivo(QDir(ADirBase).filePath(QStringLiteral("gerado.txt")));
        if (Arquivo.open(QIODevice::WriteOnly)) {
            Arquivo.write(AAlterarPacote ? "pacote" : "");
        }
        return Arquivo.fileName();
    }
    QString Nome;
    double Fator = 0;
    QString Senha;
};

}  // namespace

TARNEX_IMPLEMENT_CLASS(TnMinhaDef) {
    P.String("Nome", &TnMinhaDef::Nome);
    P.Float("Fator", &TnMinhaDef::Fator);
    P.String("Senha", &TnMinhaDef::Senha);
}

extern "C" {
__attribute__((visibility("default"))) TClass GetClass() {
    return TnMinhaDef::StaticClass();
}
}
