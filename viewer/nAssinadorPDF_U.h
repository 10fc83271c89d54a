#pragma once
// Signing of PDF files by the outside signer program, with certificates of the user's key store.
//
//   TnAssinadorPDF A;
//   A.AddCertificado(std::make_unique<TnCertificadoPDFWinStore>("CONTABIL NORTE LTDA"));
//   A.Assinar("/home/ana/Relatorio.pdf");   // signed in place; Relatorio.log beside it
//
// The signer program is run with an argument list (never a shell), its key listing hidden. A
// failure is shown to the user and sent to the debug viewer; the PDF stays as it was after the
// last certificate that signed. The log beside the PDF holds every command line and output.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"

class TnAssinadorPDF;

// A certificate to sign with.
class TnCertificadoPDF : public TObject {
public:
    // The arguments that choose the key store and the key.
    virtual QStringList GerarCMD(TnAssinadorPDF& Assinador) = 0;
    // The name shown to the user.
    virtual QString Descricao() const = 0;
};

// A certificate of the user's key store, chosen by its friendly name.
class TnCertificadoPDFWinStore : public TnCertificadoPDF {
public:
    explicit TnCertificadoPDFWinStore(const QString& ANomeAmigavel);
    QStringList GerarCMD(TnAssinadorPDF& Assinador) override;
    QString Descricao() const override { return FNomeAmigavel; }
    const QString& NomeAmigavel() const { return FNomeAmigavel; }

private:
    QString FNomeAmigavel;
};

class TnAssinadorPDF : public TObject {
public:
    TnAssinadorPDF();
    ~TnAssinadorPDF() override;

    // Appends; the signer owns the certificate.
    void AddCertificado(std::unique_ptr<TnCertificadoPDF> ACertificado);
    const std::vector<std::unique_ptr<TnCertificadoPDF>>& Certificados() const { return FCertificados; }

    // Signs the file with every certificate in order. Never raises; True when every certificate
    // signed.
    bool Assinar(const QString& AArquivo);

    // The message of the last failure ("" after a full success).
    const QString& UltimoErro() const { return FUltimoErro; }

private:
    // Private members of nAssinadorPDF_U.cpp go here.
    QString FLogAssinatura;
    QString FArquivo;
    QString FArquivoAssinado;
    std::vector<std::unique_ptr<TnCertificadoPDF>> FCertificados;
    QString FUltimoErro;
    // (end of nAssinadorPDF_U.cpp's members)
};
