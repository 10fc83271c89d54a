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
#include <optional>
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
    // "-kst WINDOWS-MY -ka <alias>": the alias is the one listing line holding the friendly name
    // (case-sensitive), the name itself when none does. Two or more such lines, or an empty
    // name, raise Exception with the certificate message.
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

    // Signs the file with every certificate in order (the second on adds "--append"), each
    // signed file renamed over the PDF. Never raises; True when every certificate signed. A
    // failure stops at that certificate, is shown to the user (message dialog) and sent to the
    // debug viewer ("Erro ao assinar:" + message); the "_signed" file is removed. The log (UTF-8)
    // is written in every case.
    bool Assinar(const QString& AArquivo);

    // The message of the last failure ("" after a full success).
    const QString& UltimoErro() const { return FUltimoErro; }

    // Settings of [Assinatura] in the base ini, read at each Assinar; these replace them.
    // Programa: the signer program (default DirPrograma + "tarnex-assinador"). TempoLimite:
    // seconds each run may take, then it is killed (default 120; < 1 gives the default).
    // LimiteSaida: bytes of a run's output kept (default 1048576; < 1 gives the default).
    // Senha: the key store's password (stored encrypted, text mode), given to the program only
    // in its environment (TARNEX_ASSINADOR_SENHA).
    void SetPrograma(const QString& Value) { FProgramaFixo = Value; }
    void SetTempoLimite(Integer Segundos) { FTempoLimiteFixo = Segundos; }
    void SetLimiteSaida(Int64 Bytes) { FLimiteSaidaFixo = Bytes; }
    void SetSenha(const QString& Value) { FSenhaFixa = Value; }
    // Stores Senha as the setting, encrypted with the system key (ECriptoSemChave without one);
    // an empty one removes it.
    static void GravarSenha(const QString& Senha);

    // The lines of the program's key listing, trimmed, empty ones left out; the run goes into
    // the log. For the certificates' GerarCMD. Raises Exception with the user's message when the
    // program does not start or does not answer in time.
    QStringList ListarAliases();

    // The signed file the program writes for Arquivo ("_signed" before the final extension,
    // case kept) and the log beside it (the final extension replaced by ".log").
    static QString NomeAssinado(const QString& Arquivo);
    static QString NomeLog(const QString& Arquivo);

private:
    struct TConfiguracao {
        QString Programa;
        Integer TempoLimite = 0;
        Int64 LimiteSaida = 0;
        QString Senha;
    };
    const TConfiguracao& Configuracao();
    void Depurar(const QString& Texto) const;
    // The text with the password masked ("****").
    QString Ocultar(const QString& Texto);
    // Runs the program with the settings' limits; the command line and the output go into the
    // log (the password masked). Saida is the output as text.
    bool Executar(const QStringList& Argumentos, QString& Saida, bool& EstourouTempo, Integer& Codigo);
    void AssinarCom(TnCertificadoPDF& Certificado, bool Append);
    void VerificarErros(bool Iniciou, bool EstourouTempo, Integer Codigo, const QString& Saida);
    void RenomearArquivos();
    void GravarLog();
    void AdicionarLog(const QString& Linha);

    QString FLogAssinatura;
    QString FArquivo;
    QString FArquivoAssinado;
    std::vector<std::unique_ptr<TnCertificadoPDF>> FCertificados;
    QString FUltimoErro;
    std::optional<QString> FProgramaFixo;
    std::optional<Integer> FTempoLimiteFixo;
    std::optional<Int64> FLimiteSaidaFixo;
    std::optional<QString> FSenhaFixa;
    std::optional<TConfiguracao> FConfiguracao;  // read once per Assinar
    bool FDepurar = false;
};
