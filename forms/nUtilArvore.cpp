#include "forms/nUtilArvore.h"

#include <limits>

namespace nUtilArvore {

namespace {
// A decimal integer of 32 bits, optionally signed.
bool LerInteiro(QStringView Texto, Integer& Valor) {
    if (Texto.isEmpty()) {
        return false;
    }
    qsizetype I = 0;
    const bool Negativo = Texto[0] == u'-';
    if (Texto[0] == u'-' || Texto[0] == u'+') {
        I = 1;
    }
    if (I == Texto.size()) {
        return false;
    }
    qint64 N = 0;
    for (; I < Texto.size(); ++I) {
        const char16_t C = Texto[I].unicode();
        if (C < u'0' || C > u'9') {
            return false;
        }
        N = N * 10 + (C - u'0');
        if (N > qint64(std::numeric_limits<Integer>::max()) + 1) {
            return false;
        }
    }
    N = Negativo ? -N : N;
    if (N > std::numeric_limits<Integer>::max()) {
        return false;
    }
    Valor = static_cast<Integer>(N);
    return true;
}
}  // namespace

TnPaiInfo SepararPaiInfo(const QString& AText) {
    TnPaiInfo Info;
    const qsizetype Branco = AText.indexOf(u' ');
    const QStringView Primeira = Branco < 0 ? QStringView(AText) : QStringView(AText).left(Branco);
    if (LerInteiro(Primeira, Info.OrdemIndex)) {
        Info.Text = Branco < 0 ? QString() : AText.mid(Branco + 1);
    } else {
        Info.OrdemIndex = 0;
        Info.Text = AText;
    }
    if (Info.Text.startsWith(u'-')) {
        Info.Separador = true;
        Info.Text.remove(0, 1);
    }
    return Info;
}

QStringList NiveisCaminho(const QString& APath) {
    QStringList Niveis = APath.split(u'\\');
    if (Niveis.last().isEmpty()) {
        Niveis.removeLast();
    }
    return Niveis;
}

QString RemoverOrdemCaminho(const QString& APath, const QString& Separador) {
    QStringList Textos;
    for (const QString& Nivel : NiveisCaminho(APath)) {
        Textos << SepararPaiInfo(Nivel).Text;
    }
    return Textos.join(Separador);
}

QString RemoverOrdemCaminho(const QString& APath) {
    return RemoverOrdemCaminho(APath, QStringLiteral("\\"));
}

}  // namespace nUtilArvore
