#pragma once
// The run every remittance generator makes around its own records: check
// the batch and log its problems, report and cancel when there are any,
// name and write the file, check it, and mark the batch as sent. A
// generator hands the run what is its own.

#include "host/U_Enviar_Pagamento_Banco.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <vector>

class TQuery;
class TRegistro;

// What the exports tell of a payee's bank and account, alike.
inline const QString BancoIncorreto = QStringLiteral("Código banco fornecedor incorreto!");
inline const QString ContaIncompleta = QStringLiteral("Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!");
inline const QString ContaEDigitosIncompletos =
    QStringLiteral("Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!");
inline const QString AgenciaIncompleta = QStringLiteral("Verifique a Agencia e dígito da Agência!");

// What a generator's callbacks work on.
class TGeracaoRemessa {
public:
    TGeracaoRemessa(TF_Enviar_Pagamento_Banco& envio, TF_Enviar_Pagamento_Banco_Senha& senha)
        : Envio(envio), Senha(senha) {}
    TF_Enviar_Pagamento_Banco& Envio;
    TF_Enviar_Pagamento_Banco_Senha& Senha;
    TQuery& Arquivo() const { return *Envio.Q_Arquivo; }
    // A problem of the current item of Q_Arquivo.
    void Registra(const QString& mensagem) const;
    // Whether one of these was registered for the current item already.
    bool Registrou(std::initializer_list<QString> mensagens) const;

private:
    QString Item() const;
    mutable QString item_;        // the item whose problems doItem_ holds
    mutable QStringList doItem_;
};

// The modality message of the layouts that name the entry (lançamento) too.
inline const QString ModalidadeOuLancamentoInvalida =
    QStringLiteral("Modalidade/Lançamento de pagamento inválida ou não preenchida!");

struct TGeradorRemessa {
    QString Programa;  // the program number of the statements' comments
    bool VerificaCpfCnpj = true;
    QString MensagemModalidade = QStringLiteral("Modalidade de pagamento inválida ou não preenchida!");
    bool ModalidadeEmTransferencias = true;
    // Also no parameter row, or a directory blank after trimming, counts as missing.
    bool DiretorioEstrito = true;
    QString Extensao = QStringLiteral(".REM");
    QString FimMensagemGerado = QStringLiteral(" gerado !");  // after "Arquivo " and the path
    std::function<void(TGeracaoRemessa&)> VerificaItem;  // the generator's own checks of the current item
    // The lotes and records the batch's file takes, counted before the items
    // are checked: false when the bank could not number the file at all.
    std::function<bool(TGeracaoRemessa&)> ContaArquivo;
    std::function<void(TGeracaoRemessa&)> Escreve;  // the records, through ArqRemessa
    // The modalities the layout pays into the payee's account, as the host
    // names them for it; a transfer of the batch's own is one whatever its modality.
    QStringList Transferencias = {"01", "03", "05", "41", "43"};
    // The detail records the writer gives the current item, for the checks
    // that go by what the layout writes.
    std::function<std::vector<const TRegistro*>(TGeracaoRemessa&)> RegistrosDoItem;
};

// The file is written into a file created new in the remittance folder,
// flushed to disk and checked; only a sound file takes its name, in the
// transaction that marks the batch. The path it takes is recorded with the
// batch before, so that a rerun finds the file a killed run left on any
// day: on the same day, with the same lines, it takes it as its own;
// otherwise it asks the user whether the batch went in that file (the batch
// is marked with it) or not (it is removed and a new one written). An exception
// on the way removes the file, leaves the batch and the figures as they
// were, and goes on to the caller. A batch the database no longer holds as
// approved, when the run starts or when it marks, is sent by no run: the
// user is told the file it went in. Nor is one whose titles were settled
// or went in another batch's file since its check pass: they are reported
// as the check's. A mark that meets a deadlock or waits past its time
// changes nothing, and the user is told to send the batch again.
void ExecutaRemessa(const TGeradorRemessa& Gerador, TF_Enviar_Pagamento_Banco& Envio,
                    TF_Enviar_Pagamento_Banco_Senha& Senha);

// The steps of the file's way, for tests that break the run between them.
enum class TEtapaRemessa { ItensVerificados, Criado, Escrito, Verificado, Renomeado };
void SetEtapaRemessa(std::function<void(TEtapaRemessa)> Observador);
