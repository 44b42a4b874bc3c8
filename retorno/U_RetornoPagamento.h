#pragma once
// The run every payment return reader makes: empty the host's result,
// check that the file is a return of the reader's bank, read it line by
// line, look up the item sent for each detail the reader handles and
// append its row with the bank's codes and the verdict. A reader hands the
// run what is its own: its file's frame, its segments, its reading of the
// seu número, its accepting codes and how it leaves the form.
//
// Fields are read exactly: an amount or a number is ASCII digits over its
// whole width, a date eight digits of a real day. A field that is neither
// ends the run with an EConvertError naming the file, the line, the field
// and its text, keeping the rows posted before.

#include "host/U_Processar_Retorno.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// Columns De to Ate of a line, counted from 1; the empty range is a field
// the segment does not have.
struct TColunas {
    int De = 0, Ate = 0;
};

// The field with its blanks removed; a line shorter than the field gives
// what is there, possibly nothing.
QString Campo(const QString& Linha, TColunas Colunas);
// The field as it stands.
QString CampoBruto(const QString& Linha, TColunas Colunas);

// What tells a return file of the layout and bank from any other file. A
// file that does not match is refused before any row is written.
struct TArquivoRetorno {
    QString Leiaute;  // as messages name it, "CNAB 240"
    int Largura = 0;  // of every line
    TColunas TipoRegistro;
    QString TipoCabecalho, TipoTrailer;  // the first and the last record
    TColunas CodigoArquivo;              // in the header
    QString CodigoRetorno;
    TColunas Banco;  // in the header
    QString BancoDoLeitor;  // empty: any bank
};

// How CAMPO_TOTAL sums up the favoured party.
enum class TResumo {
    Conta,       // bank/agency-digit/account-digit
    Fornecedor,  // bank/name, for bar-code payments
};

// Where a handled segment keeps the fields of its row.
struct TSegmentoRetorno {
    QChar Segmento;
    TColunas SeuNumero, Fornecedor, Banco, Agencia, DigitoAgencia, Conta, DigitoConta;
    TColunas Valor;  // both VALOR_DOCUMENTO and VALOR_PAGAMENTO
    TColunas Vencimento, Pagamento;
    TResumo Resumo = TResumo::Conta;
    // Agency and account are read only when BANCO is this bank, and the
    // summary falls back to bank/name otherwise; 0 reads them for any bank.
    int BancoDaConta = 0;
};

enum class TTipoItem {
    Pagamento,      // "D": an item of ITEM_PAGAMENTO_ELETRONICO
    Transferencia,  // "T": a transfer item, never a payment item
};

// What a seu número field gives: the kind and number of the item to look
// up, none when the field carries no number, and the text the row shows.
struct TReferencia {
    std::optional<double> Sequencial;
    QString NumeroPagamento;
    TTipoItem Tipo = TTipoItem::Pagamento;
};

enum class TVeredito {
    Nenhum,     // SITUACAO, DATA_PAGAMENTO and AGENDAMENTO stay as the new row has them
    Aceito,     // "OK" with the payment date
    Agendado,   // "OK" with the payment date, AGENDAMENTO 1
    Rejeitado,  // "REJEITADO"
};

struct TLeitorRetorno {
    TArquivoRetorno Arquivo;
    QString Comentario;  // of the item lookup's first line, "/*PRG #nnnn*/"
    // A detail (record type "3") of one of these segments is handled
    // unless Ignora passes it over.
    std::vector<TSegmentoRetorno> Segmentos;
    std::function<bool(const QString& Linha)> Ignora;
    // The layout writes the item's kind, "D" or "T", before the number of
    // the seu número; Referencia then reads what follows the letter.
    bool TipoAntesDoNumero = false;
    std::function<TReferencia(const QString& SeuNumero)> Referencia;
    // From the payment-date field and the five codes as read; the reader
    // says which fields mean no payment date.
    std::function<TVeredito(const QString& DataPagamento, const QStringList& Ocorrencias)> Veredito;
    std::function<void(TF_Processar_Retorno&)> AposContagem;  // once the file is checked
    std::function<void(TF_Processar_Retorno&)> AoFim;         // once the file is read
};

// The item sent under a payment item number, unless it is missing or the
// bank's return already settled it ('O'). A database error reaches the caller.
struct TItemEnviado {
    double SequencialTituloPagar = 0;
    double IdTituloPagarModalidade = 0;
};
std::optional<TItemEnviado> LocalizaItemPagamento(const QString& Comentario, double Sequencial);

// A file that is no return of the reader's layout and bank, a line of
// another width or one past 64 KiB, and anything but a regular file raise
// EInOutError before any row. A conversion error in a detail ends the run:
// the rows posted before it stay, the detail's own row is dropped.
void ExecutaRetorno(const TLeitorRetorno& Leitor, TF_Processar_Retorno& Form);
