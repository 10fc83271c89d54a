#pragma once
// The signer program's work: the user's key store (PKCS#12 files) and the signing of PDF files
// by an incremental update holding a detached CMS signature.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

#include "apps/assinador/PdfObjeto.h"
#include "platform/rtl/Exceptions.h"

namespace assinador {

// The input file cannot be read (the message is its path as given).
TARNEX_DECLARE_EXCEPTION(EArquivoIlegivel, Exception)

// The key store folder: $TARNEX_CERTIFICADOS, else <generic config>/tarnex/certificados.
QString PastaCertificados();
// The store's password: $TARNEX_ASSINADOR_SENHA (empty when unset).
QByteArray SenhaCertificados();

// The aliases of the store's *.p12 / *.pfx files (by file name), one per file that opens with
// Senha and holds a key and its certificate: the certificate's friendly name, else the file's
// base name.
QStringList ListarAliases(const QString& Pasta, const QByteArray& Senha);

// A private key with its certificate and the chain that came with it.
class TChave {
public:
    ~TChave();
    TChave(const TChave&) = delete;
    TChave& operator=(const TChave&) = delete;

    // The key of the first store file (by name) whose alias is Alias; null when none.
    static std::unique_ptr<TChave> Carregar(const QString& Pasta, const QByteArray& Senha,
                                            const QString& Alias);
    QString Alias() const;
    QString NomeComum() const;  // the certificate's CN (the alias when it has none)

    struct TDados;
    const TDados& Dados() const { return *FDados; }

private:
    explicit TChave(std::unique_ptr<TDados> Dados);
    std::unique_ptr<TDados> FDados;
};

struct TOpcoesAssinatura {
    bool Certificar = true;  // the first signature: DocMDP, no content changes (P 2)
    QDateTime Momento;       // the signing time (/M); now when invalid
    int Reserva = 16384;     // bytes kept for the CMS in /Contents
};

// Pdf plus an incremental update holding the signature. Throws ESignatureException.
QByteArray AssinarPdf(const QByteArray& Pdf, const TChave& Chave, const TOpcoesAssinatura& Opcoes);

// The file name with "_signed" before its final extension ("Relatorio.PDF" ->
// "Relatorio_signed.PDF"; appended when there is none).
QString NomeAssinado(const QString& NomeArquivo);

// Signs the file Entrada into PastaSaida/NomeAssinado(name of Entrada), written to a temporary
// file there and renamed (nothing left on failure). Returns the written path. Throws
// EArquivoIlegivel or ESignatureException.
QString AssinarArquivo(const QString& Entrada, const QString& PastaSaida, const TChave& Chave,
                       const TOpcoesAssinatura& Opcoes);

}  // namespace assinador
