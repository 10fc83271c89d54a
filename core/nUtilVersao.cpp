/*
 * Converts version texts to packed numbers and back, and keeps the installed version of a product
 * in a small ini file. The reading and writing calls come in layers: the program level supplies
 * the folder of the running executable, the folder level supplies the product name as prefix, and
 * the ini level does the work. Both directions build the file name through NomeArquivoVersao, so
 * what is written under a prefix is found again under the same one.
 */
#include "core/nUtilVersao.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>

#include "core/nUtil/Produto.h"
#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilArquivo/VersoesFirebird.h"
#include "platform/classes/IniFile.h"

namespace nUtilVersao {

namespace {
// -1 becomes 0 and 9 becomes 4, so a caller's count cannot ask for more than the four bytes
// available.
Integer LimitarPartes(Integer Partes) {
    return std::clamp<Integer>(Partes, 0, 4);
}

// Serves as both the section name and the key name.
const QString SecaoVersao = QStringLiteral("Versao");

QString PastaPrograma() {
    return QFileInfo(nUtil::ArquivoPrograma()).absolutePath();
}
}  // namespace

Cardinal ConverterVersao(const QString& Versao, Integer Partes) {
    const QStringList Lista = Versao.trimmed().split(u'.');
    const Integer N = std::min<Integer>(LimitarPartes(Partes), static_cast<Integer>(Lista.size()));
    Cardinal Resultado = 0;
    // "2.5" gives two passes, 2 shifted by 24 and 5 by 16, hence 0x02050000. An empty text splits
    // into one empty part and yields 0.
    for (Integer I = 0; I < N; ++I) {
        bool Ok = false;
        const qlonglong Parte = Lista.at(I).trimmed().toLongLong(&Ok);
        const Cardinal Byte = !Ok || Parte < 0 ? 0 : static_cast<Cardinal>(std::min<qlonglong>(Parte, 255));
        Resultado |= Byte << (8 * (3 - I));
    }
    return Resultado;
}

QString FormatarVersao(Cardinal Numero, Integer Partes) {
    const Integer N = LimitarPartes(Partes);
    QStringList Lista;
    for (Integer I = 0; I < 4; ++I) {
        Lista << (I < N ? QString::number((Numero >> (8 * (3 - I))) & 0xFF) : QStringLiteral("X"));
    }
    return Lista.join(u'.');
}

QString PegarVersaoArquivo(const QString& Arquivo, bool DuasPartes) {
    const QString Versao = nUtilArquivoMini::PegarVersaoArquivo(Arquivo);
    if (!DuasPartes || Versao.isEmpty()) {
        return Versao;
    }
    return Versao.section(u'.', 0, 1);
}

QString NomeArquivoVersao(const QString& Prefixo) {
    if (Prefixo.isEmpty()) {
        return QStringLiteral("Versao.ini");
    }
    return nUtilArquivo::NomeArquivoSeguro(Prefixo) + QStringLiteral(".Versao.ini");
}

QString LerVersaoIni(const QString& Prefixo, const QString& Pasta) {
    const auto Ini = nUtilArquivo::AbrirIni(Pasta, NomeArquivoVersao(Prefixo));
    return Ini->ReadString(SecaoVersao, SecaoVersao, QString());
}

void GravarVersaoIni(const QString& Prefixo, const QString& Pasta, const QString& Versao) {
    const QString Nome = NomeArquivoVersao(Prefixo);
    nUtilArquivo::LimparAtributosArquivo(Pasta + u'/' + Nome);
    const auto Ini = nUtilArquivo::AbrirIni(Pasta, Nome);
    Ini->WriteString(SecaoVersao, SecaoVersao, Versao);
    nUtilArquivo::GravarIni(*Ini);
}

QString LerVersaoPasta(const QString& Pasta) {
    return LerVersaoIni(nUtil::PegarNomeProduto(), Pasta);
}

void GravarVersaoPasta(const QString& Pasta, const QString& Versao) {
    GravarVersaoIni(nUtil::PegarNomeProduto(), Pasta, Versao);
}

QString LerVersaoPrograma() {
    return LerVersaoPasta(PastaPrograma());
}

void GravarVersaoPrograma(const QString& Versao) {
    GravarVersaoPasta(PastaPrograma(), Versao);
}

}  // namespace nUtilVersao
