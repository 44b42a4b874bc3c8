// The valid returns of every reader, as the bank stand-in answers the
// demo's remittances, mutated as a hostile tester would (digits, blanks,
// letters, bytes above 0x7F, cut and lengthened lines, lines repeated,
// dropped and swapped, the file given twice): every row the reader writes
// is the strict reading of its line, and a reading that is not refused has
// every row its lines give; else the call was refused and left nothing to
// settle.

#include "hostsim/BancoSemLotes.h"
#include "hostsim/DemoData.h"
#include "hostsim/HostDatabase.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Windows1252.h"
#include "retorno/RetornoFixture.h"
#include "retorno/U_ProcessarRetornoBradescoCNAB240.h"
#include "retorno/U_ProcessarRetornoBrasil.h"
#include "retorno/U_ProcessarRetornoHSBC.h"
#include "retorno/U_ProcessarRetornoItau.h"
#include "retorno/U_ProcessarRetornoREAL.h"
#include "retorno/U_ProcessarRetornoSantander.h"
#include "support/ScriptedUi.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <random>
#include <variant>
#include <vector>

namespace {

const TDateTime DiaDoPagamento = 46372.75;  // 16/12/2026 18:00

QString Col(const QString& linha, TColunas c) { return c.De > 0 ? linha.mid(c.De - 1, c.Ate - c.De + 1) : QString(); }

bool Digitos(const QString& t) { return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }); }
bool Brancos(const QString& t) { return std::all_of(t.begin(), t.end(), [](QChar c) { return c == u' '; }); }
bool DoCodigo(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'); }

QString SemZeros(const QString& digitos) {
    int i = 0;
    while (i < digitos.size() && digitos[i] == u'0') ++i;
    return i == digitos.size() ? QStringLiteral("0") : digitos.mid(i);
}

// A field that is not what its layout writes there.
struct TMalformado {};

// A code: characters of digits and capitals, then blanks; none when blank.
QString Codigo(const QString& t, int minimo) {
    int n = 0;
    while (n < t.size() && DoCodigo(t[n])) ++n;
    if (!Brancos(t.mid(n)) || (n > 0 && n < (minimo ? minimo : t.size()))) throw TMalformado{};
    return t.left(n);
}

// An item's number: its kind letter where the layout writes one, digits, blanks.
std::pair<QChar, QString> Numero(const QString& t, const QString& letras, bool podeFaltar = false) {
    int i = 0;
    QChar letra;
    if (!t.isEmpty() && letras.contains(t[0])) letra = t[i++];
    int n = i;
    while (n < t.size() && t[n] >= u'0' && t[n] <= u'9') ++n;
    if (!Brancos(t.mid(n)) || (n == i && !podeFaltar)) throw TMalformado{};
    return {letra, t.mid(i, n - i)};
}

std::optional<QDate> Data(const QString& t, TFormatoData formato) {
    const bool curta = formato != TFormatoData::DDMMAAAA && formato != TFormatoData::AAAAMMDD;
    if (t.size() != (curta ? 6 : 8) || !Digitos(t)) return std::nullopt;
    int dia, mes, ano;
    switch (formato) {
    case TFormatoData::AAAAMMDD: ano = t.left(4).toInt(), mes = t.mid(4, 2).toInt(), dia = t.mid(6).toInt(); break;
    case TFormatoData::AAMMDD: ano = t.left(2).toInt(), mes = t.mid(2, 2).toInt(), dia = t.mid(4).toInt(); break;
    default: dia = t.left(2).toInt(), mes = t.mid(2, 2).toInt(), ano = t.mid(4).toInt();
    }
    if (formato == TFormatoData::DDMMAA_2000) ano += 2000;
    else if (curta) {
        const int inicio = QDate::currentDate().year() - 50;
        ano += inicio - inicio % 100;
        if (ano < inicio) ano += 100;
    }
    const QDate data(ano, mes, dia);
    if (!data.isValid() || ano < 1900 || ano > 2099) return std::nullopt;
    return data;
}

QString Valor(const QString& linha, TColunas c) {
    if (c.De <= 0) return QStringLiteral("0,00");
    const QString t = Col(linha, c);
    if (!Digitos(t)) throw TMalformado{};
    const qint64 centavos = t.toLongLong();
    return QStringLiteral("%1,%2").arg(centavos / 100).arg(centavos % 100, 2, 10, QChar(u'0'));
}

// What the demo's database holds of the items sent, by bank.
struct TEnviados {
    struct TItem {
        QString titulo, modalidade;
        bool liquidado = false;  // the title is settled already
    };
    QHash<QString, TItem> pagamentos;  // "bank/number"
    QSet<QString> transferencias, codigos;
    QHash<QString, std::pair<QString, TItem>> rastreamentos;  // "bank/code": item number, item

    explicit TEnviados(THostDatabase& db) {
        const QString enviado = QStringLiteral(
            " JOIN TORVA_FIN.PAGAMENTO_ELETRONICO P ON P.SEQUENCIAL_PAGAMENTO = I.SEQUENCIAL_PAGAMENTO AND P.SITUACAO = 'E'"
            " JOIN TORVA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = P.SEQUENCIAL_CONTA_CORRENTE"
            " WHERE I.RETORNO IS NULL OR I.RETORNO <> 'O'");
        db.Query("SELECT C.CODIGO_BANCO, I.SEQUENCIAL_ITEM_PAGAMENTO, I.SEQUENCIAL_TITULO_PAGAR, I.ID_TITULO_PAGAR_MODALIDADE,"
                 "       M.CODIGO_RASTREAMENTO, T.DATA_BAIXA IS NOT NULL FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO I"
                 " JOIN TORVA_FIN.TITULO_PAGAR_MODALIDADE M ON M.ID_TITULO_PAGAR_MODALIDADE = I.ID_TITULO_PAGAR_MODALIDADE"
                 " LEFT JOIN TORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = I.SEQUENCIAL_TITULO_PAGAR" +
                     enviado,
                 [&](const QStringList& r) {
                     const TItem item{r[2], r[3], r[5] == u"1"};
                     pagamentos[r[0] + u'/' + r[1]] = item;
                     if (!r[4].isEmpty()) rastreamentos[r[0] + u'/' + r[4]] = {r[1], item};
                 });
        db.Query("SELECT C.CODIGO_BANCO, I.ID_ITEM_PAGAMENTO_TRANSF FROM TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA I" + enviado,
                 [&](const QStringList& r) { transferencias << r[0] + u'/' + r[1]; });
        db.Query("SELECT CODIGO_BANCO, DIGITO_BANCARIO FROM TORVA_FIN.OCORRENCIA_RETORNO",
                 [&](const QStringList& r) { codigos << r[0] + u'/' + r[1]; });
    }
};

// The item a strict reading finds for a detail's reference.
struct TAchado {
    QString numeroPagamento, titulo, modalidade;
    bool ambiguo = false, liquidado = false;
};

class TLeituraEstrita {
public:
    TLeituraEstrita(const TLeitorRetorno& leitor, const TEnviados& enviados, const QStringList& linhas)
        : l_(leitor), a_(leitor.Arquivo), enviados_(enviados), linhas_(linhas) {}

    // Whether the records are those the layout knows, in their lotes, with
    // the counts their trailers state, in a return of the reader's bank,
    // and nothing after the file trailer but blank lines and a final 0x1A;
    // and, unless comBanco is false, every record of the header's bank
    // where the layout says so.
    bool Estrutura(bool comBanco = true) {
        if (linhas_.size() < 2) return false;
        trailer_ = 1;
        while (trailer_ < linhas_.size() && Col(linhas_[trailer_], a_.TipoRegistro) != a_.TipoTrailer) ++trailer_;
        if (trailer_ == linhas_.size()) return false;
        for (qsizetype i = trailer_ + 1; i < linhas_.size(); ++i)
            if (!Brancos(linhas_[i]) && !(i + 1 == linhas_.size() && linhas_[i] == u"\x1A")) return false;
        for (qsizetype i = 0; i <= trailer_; ++i) {
            const QString& linha = linhas_[i];
            if (linha.size() != a_.Largura || !std::all_of(linha.begin(), linha.end(), [](QChar c) { return c >= u' ' && c <= u'~'; }))
                return false;
            if (comBanco && a_.BancoEmCadaRegistro && Col(linha, a_.Banco) != Col(linhas_[0], a_.Banco)) return false;
        }
        const QString& cabecalho = linhas_[0];
        const QString& trailer = linhas_[trailer_];
        if (Col(cabecalho, a_.TipoRegistro) != a_.TipoCabecalho) return false;
        const QString codigo = Col(cabecalho, a_.CodigoArquivo);
        if (a_.CodigoRetorno.isEmpty() ? codigo.isEmpty() || codigo == a_.CodigoRemessa : codigo != a_.CodigoRetorno) return false;
        banco_ = a_.Banco.De > 0 ? Col(cabecalho, a_.Banco) : a_.BancoDoLeitor;
        if (!Digitos(banco_) || (!a_.BancoDoLeitor.isEmpty() && banco_ != a_.BancoDoLeitor)) return false;
        for (const auto& [outro, exportacao] : a_.BancosDeOutroLeitor)
            if (a_.BancoDoLeitor.isEmpty() && banco_ == outro) return false;
        for (const auto& [colunas, marca] : a_.MarcasCabecalho)
            if (Col(cabecalho, colunas) != marca) return false;
        banco_ = QString::number(banco_.toInt());
        if (l_.TipoRetornoNoCabecalho.De > 0) {
            const QString tipo = Col(cabecalho, l_.TipoRetornoNoCabecalho);
            if (!Digitos(tipo)) return false;
            tipoRetorno_ = tipo.toInt();
        }
        int lote = 0, lotes = 0, detalhes = 0;
        QString principal;           // the detail the complements after it complete
        QSet<const TComplemento*> complementos;  // those it has
        for (int i = 1; i < trailer_; ++i) {
            const QString& linha = linhas_[i];
            const QString tipo = Col(linha, a_.TipoRegistro);
            if (!a_.TipoLote.isEmpty() && tipo == a_.TipoLote) {
                if (lote) return false;
                lote = 1, principal.clear();
            } else if (!a_.TipoTrailerLote.isEmpty() && tipo == a_.TipoTrailerLote) {
                if (!lote || !Conta(linha, a_.RegistrosNoLote, ++lote)) return false;
                lote = 0, ++lotes, principal.clear();
            } else {
                const bool detalhe = a_.TipoDetalhe.isEmpty() || tipo == a_.TipoDetalhe;
                const QString segmento = Col(linha, a_.Segmento);
                const TComplemento* complemento = nullptr;
                for (const TComplemento& c : a_.Complementos)
                    if (!complemento && detalhe && segmento == QString(c.Segmento) && (!c.E || c.E(linha))) complemento = &c;
                if (complemento) {
                    if (principal.isEmpty() || !complemento->De.contains(principal) || complementos.contains(complemento)) return false;
                    complementos << complemento;
                } else if ((detalhe && a_.Segmento.De > 0 && a_.SegmentosPassados.contains(segmento)) || Segmento(linha)) {
                    principal = segmento, complementos.clear();
                } else
                    return false;
                if (!a_.TipoLote.isEmpty() && !lote) return false;
                if (lote) ++lote;
                ++detalhes;
            }
        }
        return !lote && (a_.LotesNoTrailer.De <= 0 || Conta(trailer, a_.LotesNoTrailer, lotes)) &&
               (a_.RegistrosNoTrailer.De <= 0 ||
                Conta(trailer, a_.RegistrosNoTrailer, a_.TrailerContaDetalhes ? detalhes : int(trailer_ + 1)));
    }

    // The rows of the handled details, up to the first of them that is not
    // read exactly; whether every one was. The index of each row's line.
    bool Linhas(QStringList& linhas, QList<int>* daLinha = nullptr) {
        bool transferencias = false;
        int tratados = 0;
        for (int i = 1; i < trailer_; ++i) {
            const QString& linha = linhas_[i];
            if (!a_.TipoLote.isEmpty() && Col(linha, a_.TipoRegistro) == a_.TipoLote) {
                transferencias = !l_.ServicoTransferencia.isEmpty() && Col(linha, a_.ServicoLote) == l_.ServicoTransferencia;
                continue;
            }
            const TSegmentoRetorno* s = Segmento(linha);
            if (!s || (l_.Ignora && l_.Ignora(linha))) continue;
            ++tratados;
            try {
                if (l_.SemItem && l_.SemItem(linha)) continue;
                if (const auto row = Le(linha, *s, transferencias)) {
                    linhas << QString::number(tratados) + u'|' + *row;
                    if (daLinha) *daLinha << i;
                }
            } catch (const TMalformado&) {
                malformada = i + 1;
                return false;
            }
        }
        return true;
    }
    int malformada = 0;  // the line a strict reading refuses
    const TSegmentoRetorno* SegmentoDaLinha(const QString& linha) const { return Segmento(linha); }

private:
    bool Conta(const QString& linha, TColunas c, int n) const {
        const QString t = Col(linha, c);
        return Digitos(t) && t.toInt() == n;
    }

    const TSegmentoRetorno* Segmento(const QString& linha) const {
        if (!a_.TipoDetalhe.isEmpty() && Col(linha, a_.TipoRegistro) != a_.TipoDetalhe) return nullptr;
        for (const TSegmentoRetorno& s : l_.Segmentos)
            if ((a_.Segmento.De <= 0 || s.Segmento.isNull() || Col(linha, a_.Segmento) == QString(s.Segmento)) &&
                (s.Variantes.isEmpty() || s.Variantes.contains(Col(linha, s.Variante).trimmed())))
                return &s;
        return nullptr;
    }

    QStringList Codigos(const QString& linha, const TSegmentoRetorno& s) const {
        QStringList codigos;
        if (&l_ == &LeitorSafra()) {
            const QString situacao = Codigo(Col(linha, {109, 110}), 0);
            codigos = QStringList(5, QStringLiteral("00"));
            if (situacao == u"00") return codigos;
            codigos[0] = situacao;
            if (!QStringList{"11", "12", "13", "14", "15", "16", "19", "20", "21"}.contains(situacao)) return codigos;
            codigos[1] = Codigo(Col(linha, {166, 168}), 2);
            for (int i = 0; i < 3; ++i)
                if (const QString c = Codigo(Col(linha, {169 + 3 * i, 171 + 3 * i}), 2); !c.isEmpty()) codigos[2 + i] = c;
            return codigos;
        }
        for (TColunas c : s.Ocorrencias ? *s.Ocorrencias : l_.Ocorrencias) codigos << (c.De > 0 ? Codigo(Col(linha, c), 0) : QString());
        return codigos;
    }

    std::optional<TAchado> Pagamento(const QString& numero, bool podeSerTransferencia) const {
        const QString chave = banco_ + u'/' + SemZeros(numero);
        const auto item = enviados_.pagamentos.find(chave);
        if (item == enviados_.pagamentos.end()) return std::nullopt;
        if (podeSerTransferencia && enviados_.transferencias.contains(chave)) return TAchado{.ambiguo = true};
        return TAchado{{}, item->titulo, item->modalidade, false, item->liquidado};
    }
    std::optional<TAchado> Transferencia(const QString& numero) const {
        const QString chave = banco_ + u'/' + SemZeros(numero);
        if (!l_.LocalizaTransferencias || !enviados_.transferencias.contains(chave)) return std::nullopt;
        return TAchado{{}, SemZeros(numero), QStringLiteral("0")};
    }

    // The item of the detail's reference, its NUMERO_PAGAMENTO set.
    std::optional<TAchado> Item(const QString& linha, const TSegmentoRetorno& s, bool transferencias) const {
        std::optional<TAchado> achado;
        QString mostrado;
        if (&l_ == &LeitorBradesco()) {
            const bool rastreamento = Col(linha, {120, 120}) != u"T" && Col(linha, {264, 265}) == u"30";
            const auto [letra, numero] = Numero(Col(linha, {120, 135}), QStringLiteral("DT"));
            mostrado = numero;
            if (rastreamento) {
                const auto r = enviados_.rastreamentos.find(banco_ + u'/' + numero);
                if (r == enviados_.rastreamentos.end()) return std::nullopt;
                return TAchado{r->first, {}, r->second.modalidade, false, r->second.liquidado};
            }
            achado = letra == u'T' ? Transferencia(numero) : Pagamento(numero, letra.isNull());
        } else if (&l_ == &LeitorSafra()) {
            const auto [letra, referencia] = Numero(Col(linha, {38, 62}), QStringLiteral("DT"), true);
            if (letra.isNull()) throw TMalformado{};
            mostrado = SemZeros(referencia);
            if (letra == u'T') {
                const QString transferencia = Numero(Col(linha, {121, 135}), {}, true).second;
                if (SemZeros(transferencia) != u"0") achado = Transferencia(transferencia);
            } else {
                const QString tipo = Col(linha, {108, 108});
                if (SemZeros(referencia) != u"0" && tipo != u"A" && !(tipo == u"K" && Col(linha, {109, 110}) == u"11"))
                    achado = Pagamento(referencia, false);
            }
        } else {
            const TColunas c = transferencias && s.SeuNumeroTransferencia.De > 0 ? s.SeuNumeroTransferencia : s.SeuNumero;
            const auto [letra, numero] = Numero(Col(linha, c), transferencias ? QString() : l_.LetrasDoTipo);
            mostrado = l_.NumeroSemZeros ? SemZeros(numero) : numero;
            if (transferencias || letra == u'T') achado = Transferencia(numero);
            else achado = Pagamento(numero, letra.isNull());
        }
        if (achado) achado->numeroPagamento = mostrado;
        return achado;
    }

    // The row's columns after ID, none when the item is not found.
    std::optional<QString> Le(const QString& linha, const TSegmentoRetorno& s, bool transferencias) const {
        const QStringList codigos = Codigos(linha, s);
        const auto item = Item(linha, s, transferencias);
        if (!item) return std::nullopt;
        const QString documento = Valor(linha, s.ValorDocumento), pago = Valor(linha, s.ValorPagamento);
        const QString titulo = s.NumeroTitulo.De > 0 ? Col(linha, s.NumeroTitulo).trimmed() : item->titulo;
        bool conhecidos = !l_.CodigosDoBanco;
        if (!conhecidos)
            conhecidos = std::all_of(codigos.begin(), codigos.end(),
                                     [&](const QString& c) { return c.isEmpty() || enviados_.codigos.contains(banco_ + u'/' + c); });
        TVeredito veredito = item->ambiguo || item->liquidado || !conhecidos ? TVeredito::Nenhum : l_.Veredito(tipoRetorno_, codigos);
        const bool semData = l_.SemPagamento.contains(Col(linha, s.Pagamento).trimmed());
        if (veredito == TVeredito::Rejeitado && semData && !l_.RejeicaoSemPagamento) veredito = TVeredito::Nenhum;
        if ((veredito == TVeredito::Aceito || veredito == TVeredito::Agendado) &&
            (semData || (s.Situacao.De > 0 && !s.Processa.contains(Codigo(Col(linha, s.Situacao), 0)))))
            veredito = TVeredito::Nenhum;
        QString situacao, dataPagamento;
        if (item->ambiguo) situacao = QStringLiteral("AMBÍGUO");
        else if (item->liquidado) situacao = QStringLiteral("LIQUIDADO");
        else if (veredito == TVeredito::Rejeitado) situacao = QStringLiteral("REJEITADO");
        else if (veredito != TVeredito::Nenhum) {
            const auto data = Data(Col(linha, s.Pagamento), s.Datas);
            if (!data) throw TMalformado{};
            situacao = QStringLiteral("OK"), dataPagamento = data->toString(QStringLiteral("dd/MM/yyyy"));
        }
        const auto vencimento = Data(Col(linha, s.Vencimento), s.Datas);
        // Text columns keep their first 26 characters.
        return QStringList{item->numeroPagamento.left(26), (item->ambiguo && s.NumeroTitulo.De <= 0 ? QString() : titulo).left(26),
                           documento, pago,
                           vencimento ? vencimento->toString(QStringLiteral("dd/MM/yyyy")) : QString()}
                   .join(u'|') +
               u'|' + codigos.join(u'|') + u'|' + situacao + u'|' + dataPagamento;
    }

    const TLeitorRetorno& l_;
    const TArquivoRetorno& a_;
    const TEnviados& enviados_;
    const QStringList& linhas_;
    QString banco_;
    int tipoRetorno_ = 0;
    qsizetype trailer_ = 0;  // the index of the file trailer
};

// Where a layout keeps its fields, for the edits aimed at them.
std::vector<int> ColunasDosCampos(const TLeitorRetorno& l) {
    std::vector<TColunas> campos{l.Arquivo.TipoRegistro, l.Arquivo.Segmento,      l.Arquivo.CodigoArquivo, l.Arquivo.Banco,
                                 l.Arquivo.RegistrosNoLote, l.Arquivo.RegistrosNoTrailer, l.TipoRetornoNoCabecalho,
                                 l.Arquivo.ServicoLote};
    for (TColunas c : l.Ocorrencias) campos.push_back(c);
    for (const TSegmentoRetorno& s : l.Segmentos) {
        for (TColunas c : {s.SeuNumero, s.ValorDocumento, s.ValorPagamento, s.Vencimento, s.Pagamento, s.Situacao, s.Variante})
            campos.push_back(c);
        if (s.Ocorrencias)
            for (TColunas c : *s.Ocorrencias) campos.push_back(c);
    }
    if (&l == &LeitorBradesco()) campos.insert(campos.end(), {{120, 135}, {264, 265}});
    if (&l == &LeitorSafra()) campos.insert(campos.end(), {{38, 62}, {109, 110}, {121, 135}, {166, 177}});
    std::vector<int> colunas;
    for (TColunas c : campos)
        for (int i = c.De; i > 0 && i <= c.Ate; ++i) colunas.push_back(i);
    return colunas;
}

// Random edits, half of them in the columns where the fields are, and now
// and then a line repeated, dropped or moved, or the file given twice.
class TMutador {
public:
    QString Muta(QStringList& linhas, const std::vector<int>& campos, int largura) {
        QStringList feitas;
        if (Entre(0, 9) == 0) {
            const int i = Entre(0, int(linhas.size()) - 1), j = Entre(0, int(linhas.size()) - 1);
            switch (Entre(0, 3)) {
            case 0: linhas.insert(i, linhas[i]); break;
            case 1: linhas.removeAt(i); break;
            case 2: linhas.swapItemsAt(i, j); break;
            default: linhas += QStringList(linhas);
            }
            return QStringLiteral("line %1 op with %2").arg(i + 1).arg(j + 1);
        }
        int numero = -1;
        for (int n = Entre(1, 3); n > 0; --n) {
            // Often the line edited before, so one field takes two edits.
            if (numero < 0 || Entre(0, 1)) numero = Entre(0, int(linhas.size()) - 1);
            QString& l = linhas[numero];
            const int coluna = Entre(0, 1) ? campos[Entre(0, int(campos.size()) - 1)] : Entre(1, largura);
            const int i = std::min(coluna, int(l.size())) - 1;
            const int tipo = Entre(0, 5);
            const QChar c = Caractere(tipo);
            feitas << QStringLiteral("line %1 col %2 %3 U+%4").arg(numero + 1).arg(coluna).arg(tipo).arg(c.unicode(), 4, 16);
            if (i < 0) continue;
            if (tipo == 4) l.remove(i, 1);
            else if (tipo == 5) l.insert(i, c);
            else l[i] = c;
        }
        return feitas.join(u", ");
    }

private:
    int Entre(int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(aleatorio_); }
    QChar Caractere(int tipo) {
        switch (tipo) {
        case 0: return QChar(u'0' + Entre(0, 9));
        case 1: return u' ';
        case 2: return Outros[Entre(0, int(Outros.size()) - 1)];
        case 3: return FromWindows1252(QByteArray(1, char(Entre(0x80, 0xFF))))[0];
        default: return QChar(u'0' + Entre(0, 9));
        }
    }
    const QString Outros = QStringLiteral("TDABJNOX-+,.ea") + QChar(0);
    std::mt19937 aleatorio_{20261216};
};

// Each reader with the demo's remittance its bank answers.
const struct TLeitorDemo {
    TLeitor ler;
    const TLeitorRetorno& (*leitor)();
    const char* remessa;
} Leitores[] = {
    {ProcessarRetornoCNAB240, LeitorCNAB240, "cnab240_pagamento12.rem"},
    {ProcessarRetornoBrasil, LeitorBrasil, "brasil_cnab240_pagamento1.rem"},
    {ProcessarRetornoBradescoCNAB240, LeitorBradescoCNAB240, "bradesco_cnab240_pagamento3.rem"},
    {ProcessarRetornoReal, LeitorReal, "real_cnab240_pagamento6.rem"},
    {ProcessarRetornoItau, LeitorItau, "itau_cnab240_pagamento5.rem"},
    {ProcessarRetornoSantander, LeitorSantander, "santander_cnab240_pagamento2.txt"},
    {ProcessarRetornoHSBC, LeitorHSBC, "hsbc_cnab240_pagamento7.rem"},
    {ProcessarRetornoBradesco, LeitorBradesco, "bradesco_pagfor_pagamento4.rem"},
    {ProcessarRetornoUnibanco, LeitorUnibanco, "unibanco_pagamento8.rem"},
    {ProcessarRetornoSafra, LeitorSafra, "safra_pagamento9.rem"},
};

class RetornoMutadoTest : public HostDbTest {
protected:
    // Every batch of the demo sent, and answered.
    RetornoMutadoTest() {
        FillDemoData(*host, pasta.path());
        host->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'E'");
    }

    // The bank's answer to the reader's remittance, as lines, in VALIDO.RET.
    QStringList Valido(const TLeitorDemo& l, TResposta resposta) {
        const QString remessa = QStringLiteral(TARVELO_FIXTURES "/remessa/") + QLatin1String(l.remessa);
        if (l.leitor().Arquivo.Largura == 240) RespondeRemessaCnab240(remessa, Caminho("VALIDO.RET"), DiaDoPagamento, resposta);
        else RespondeRemessaSemLotes(remessa, Caminho("VALIDO.RET"), DiaDoPagamento, resposta);
        return ReadLines(Caminho("VALIDO.RET"));
    }
    QString Caminho(const char* nome) const { return pasta.filePath(QLatin1String(nome)); }
    QString Grava(const char* nome, const QStringList& linhas) {
        WriteLines(Caminho(nome), linhas);
        return Caminho(nome);
    }
    // The file read on the host's form by the reader; whether the reader refused it.
    bool Le(const TLeitorDemo& l, const QString& caminho) {
        retorno.Escolhe(caminho);
        TF_Processar_Retorno* form = &retorno.Form;
        try {
            l.ler(form);
            return false;
        } catch (const EInOutError& e) {
            ultimaRecusa = e.Message();
        } catch (const EConvertError& e) {
            ultimaRecusa = e.Message();
        } catch (const EAbort&) {
        }
        return true;
    }
    bool NadaAProcessar() const { return retorno.Form.Q_Retorno->IsEmpty() && !retorno.Form.b_processa->isEnabled(); }
    QString ultimaRecusa;  // the message of the last refusal

    QStringList Lidas() {
        TQuery& q = *retorno.Form.Q_Retorno;
        QStringList linhas;
        const auto texto = [&](const char* coluna) { return q.FieldByName(QString::fromLatin1(coluna)).AsString(); };
        const auto valor = [&](const char* coluna) { return FormatFloat("0.00", q.FieldByName(QString::fromLatin1(coluna)).AsFloat()); };
        for (q.First(); !q.Eof(); q.Next())
            linhas << QStringList{texto("ID"),  texto("NUMERO_PAGAMENTO"), texto("NUMERO_TITULO"), valor("VALOR_DOCUMENTO"),
                                  valor("VALOR_PAGAMENTO"), texto("DATA_VENCIMENTO"), texto("IR1"), texto("IR2"), texto("IR3"),
                                  texto("IR4"), texto("IR5"), texto("SITUACAO"), texto("DATA_PAGAMENTO")}
                          .join(u'|');
        return linhas;
    }

    THostProcessarRetorno retorno;
    QTemporaryDir pasta;
    ScriptedUi ui;  // the banks' own warning for a remittance
};

// What the host settles of the rows that are "OK": the item, the title,
// the amount paid and the payment date.
QSet<QString> Liquidaveis(const QStringList& linhas) {
    QSet<QString> liquidaveis;
    for (const QString& linha : linhas) {
        const QStringList c = linha.split(u'|');
        if (c[11] == u"OK") liquidaveis << QStringList{c[1], c[2], c[4], c[12]}.join(u'|');
    }
    return liquidaveis;
}

TEST_F(RetornoMutadoTest, EveryRowIsTheStrictReadingOfItsLineOrTheCallIsRefused) {
    // A title of every bank's batch settled already, by another road.
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = 46370 WHERE SEQUENCIAL_TITULO_PAGAR IN"
               " (SELECT MIN(SEQUENCIAL_TITULO_PAGAR) FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO GROUP BY SEQUENCIAL_PAGAMENTO)");
    const TEnviados enviados(*host);
    TMutador mutador;
    // Each damaged file is refused, read as the undamaged one, read
    // otherwise without a row a click would settle that the undamaged file
    // does not have, read otherwise with such a row (a value the damaged
    // file itself states, which no field's rule can tell from the bank's
    // word), or read wrong: a row that is not the strict reading of its line.
    int leituras = 0, recusadas = 0, recusadasPeloBanco = 0, iguais = 0, semNovoLiquidavel = 0, comNovoLiquidavel = 0, erradas = 0;
    for (const TLeitorDemo& l : Leitores) {
        const TLeitorRetorno& leitor = l.leitor();
        const std::vector<int> campos = ColunasDosCampos(leitor);
        for (const TResposta resposta : {TResposta::Agendamento, TResposta::Pagamento}) {
            const QStringList original = Valido(l, resposta);
            QStringList lidasDoOriginal;
            {  // the valid return itself is read exactly, a row for every item found
                TLeituraEstrita estrita(leitor, enviados, original);
                QStringList esperadas;
                ASSERT_TRUE(estrita.Estrutura()) << l.remessa;
                ASSERT_TRUE(estrita.Linhas(esperadas)) << l.remessa << " line " << estrita.malformada << ": "
                                                       << original.value(estrita.malformada - 1).toStdString();
                ASSERT_FALSE(Le(l, Caminho("VALIDO.RET"))) << l.remessa;
                lidasDoOriginal = Lidas();
                ASSERT_EQ(lidasDoOriginal, esperadas) << l.remessa;
                ASSERT_FALSE(esperadas.isEmpty()) << l.remessa;
            }
            for (int n = 0; n < 500; ++n) {
                QStringList linhas = original;
                const QString mutacao = mutador.Muta(linhas, campos, leitor.Arquivo.Largura);
                const QString caminho = Grava("MUTADO.RET", linhas);
                // As a clerk reads a day's files: the form keeps what the last reading left.
                retorno.Form.TipoRetorno = 0;
                retorno.Form.b_processa->setEnabled(true);
                const bool recusada = Le(l, caminho);
                // The lines as the reader sees them: the file's text read back.
                const QStringList lidas = ReadLines(caminho);
                TLeituraEstrita estrita(leitor, enviados, lidas);
                QStringList esperadas;
                const bool estrutura = estrita.Estrutura();
                const bool exata = estrutura && estrita.Linhas(esperadas);
                const QStringList linhasLidas = Lidas();
                ++leituras;
                if (recusada && NadaAProcessar()) {
                    ++recusadas;
                    // Refused only for a record of another bank than the header's.
                    TLeituraEstrita semBanco(leitor, enviados, lidas);
                    QStringList semBancoLidas;
                    if (!estrutura && semBanco.Estrutura(false) && semBanco.Linhas(semBancoLidas)) ++recusadasPeloBanco;
                }
                else if (!recusada && exata && linhasLidas == esperadas) {
                    if (linhasLidas == lidasDoOriginal) ++iguais;
                    else if (Liquidaveis(linhasLidas).subtract(Liquidaveis(lidasDoOriginal)).isEmpty()) ++semNovoLiquidavel;
                    else ++comNovoLiquidavel;
                } else {
                    ++erradas;
                    ADD_FAILURE() << l.remessa << ' ' << mutacao.toStdString() << "\n read: "
                                  << linhasLidas.join(u'\n').toStdString() << "\n strict: " << esperadas.join(u'\n').toStdString()
                                  << "\n refused " << recusada << " structure " << estrutura << " exact " << exata
                                  << " nothing to settle " << NadaAProcessar();
                }
            }
        }
    }
    std::cout << "damaged returns " << leituras << ": refused " << recusadas << " (" << recusadasPeloBanco
              << " for a record of another bank alone), read as the undamaged file " << iguais
              << ", read otherwise with no new row to settle " << semNovoLiquidavel
              << ", read otherwise with a new row to settle as the damaged file states it " << comNovoLiquidavel
              << ", read wrong in silence " << erradas << std::endl;
    EXPECT_EQ(erradas, 0);
    EXPECT_GT(recusadas, leituras / 10);
    EXPECT_GT(iguais, leituras / 10);
}

// A clerk reads a good return, then a file refused after its rows began
// (an amount of its last row's detail with a letter for a digit) on the
// same form: nothing of either is left to settle.
TEST_F(RetornoMutadoTest, AFileRefusedPartWayLeavesNoRowAndTheSettleButtonOff) {
    const TEnviados enviados(*host);
    for (const TLeitorDemo& l : Leitores) {
        const TLeitorRetorno& leitor = l.leitor();
        const QStringList valido = Valido(l, TResposta::Pagamento);
        TLeituraEstrita estrita(leitor, enviados, valido);
        QStringList esperadas;
        QList<int> daLinha;
        ASSERT_TRUE(estrita.Estrutura() && estrita.Linhas(esperadas, &daLinha)) << l.remessa;
        ASSERT_GE(daLinha.size(), 2) << l.remessa;
        ASSERT_FALSE(Le(l, Caminho("VALIDO.RET"))) << l.remessa;
        ASSERT_EQ(Lidas().size(), esperadas.size()) << l.remessa;
        ASSERT_TRUE(retorno.Form.b_processa->isEnabled()) << l.remessa;

        QStringList danificado = valido;
        QString& ultima = danificado[daLinha.last()];
        const TColunas valor = [&] {
            for (const TSegmentoRetorno& s : leitor.Segmentos)
                if (estrita.SegmentoDaLinha(ultima) == &s) return s.ValorPagamento;
            return TColunas{};
        }();
        ASSERT_GT(valor.De, 0) << l.remessa;
        ultima[valor.De - 1] = u'O';
        const QString caminho = Grava("DANIFICADO.RET", danificado);
        retorno.Escolhe(caminho);
        TF_Processar_Retorno* form = &retorno.Form;
        try {
            l.ler(form);
            ADD_FAILURE() << l.remessa << ": read";
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("linha %1: o campo VALOR_PAGAMENTO").arg(daLinha.last() + 1)))
                << l.remessa << ": " << e.what();
        }
        EXPECT_TRUE(NadaAProcessar()) << l.remessa;
    }
}

// The title of an item the return answers for was settled by another road.
TEST_F(RetornoMutadoTest, AnAnswerForATitleSettledAlreadyIsShownLiquidadoAndSettlesNothing) {
    for (const TLeitorDemo& l : Leitores) {
        Valido(l, TResposta::Pagamento);
        ASSERT_FALSE(Le(l, Caminho("VALIDO.RET"))) << l.remessa;
        const QStringList antes = Lidas();
        // The first row of a title, whatever its verdict.
        TQuery& q = *retorno.Form.Q_Retorno;
        QString id, titulo;
        for (q.First(); !q.Eof() && titulo.isEmpty(); q.Next()) {
            if (q.FieldByName("TIPO").AsString() == u"T" || q.FieldByName("ID_TITULO_PAGAR_MODALIDADE").AsFloat() <= 0) continue;
            id = q.FieldByName("ID").AsString();
            host->Query(QStringLiteral("SELECT SEQUENCIAL_TITULO_PAGAR FROM TORVA_FIN.TITULO_PAGAR_MODALIDADE "
                                       "WHERE ID_TITULO_PAGAR_MODALIDADE = %1")
                            .arg(q.FieldByName("ID_TITULO_PAGAR_MODALIDADE").AsString()),
                        [&](const QStringList& r) { titulo = r[0]; });
        }
        ASSERT_FALSE(titulo.isEmpty()) << l.remessa;
        host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = 46370 WHERE SEQUENCIAL_TITULO_PAGAR = " + titulo);

        ASSERT_FALSE(Le(l, Caminho("VALIDO.RET"))) << l.remessa;
        const QStringList depois = Lidas();
        ASSERT_EQ(depois.size(), antes.size()) << l.remessa;
        for (qsizetype i = 0; i < depois.size(); ++i) {
            const QString linha = depois[i];
            if (linha.section(u'|', 0, 0) != id) {
                EXPECT_EQ(linha, antes[i]) << l.remessa;
                continue;
            }
            // The row as before, but for its verdict and payment date.
            EXPECT_EQ(linha.section(u'|', 0, 10), antes[i].section(u'|', 0, 10)) << l.remessa;
            EXPECT_EQ(linha.section(u'|', 11), QStringLiteral("LIQUIDADO|")) << l.remessa;
        }
        host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL WHERE SEQUENCIAL_TITULO_PAGAR = " + titulo);
    }
}

}  // namespace

namespace {

// The bytes of a file, and the file given them.
QByteArray Bytes(const QString& caminho) {
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return f.readAll();
}
void PoeBytes(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A detail of a segment a reader may handle, not a complement of another.
bool Principal(const QString& linha) {
    return linha.mid(7, 1) == u"3" && QStringLiteral("AJON").contains(linha.mid(13, 1)) && !ComplementoJ52(linha);
}

// Where banks authenticate payments, and where a salary's statement goes:
// a Z after every detail and its complements, a D after every A and its B.
// Every Z and D is passed over, and the file reads as without them.
TEST_F(RetornoMutadoTest, AnAuthenticationOrAStatementAfterItsDetailIsPassedOver) {
    for (const TLeitorDemo& l : Leitores) {
        const TArquivoRetorno& a = l.leitor().Arquivo;
        if (a.Largura != 240) continue;
        QStringList linhas = Valido(l, TResposta::Pagamento);
        ASSERT_FALSE(Le(l, Caminho("VALIDO.RET"))) << l.remessa;
        const QStringList lidas = Lidas();
        QSet<QString> depoisDe;
        for (qsizetype i = linhas.size() - 1; i > 0; --i) {
            if (!Principal(linhas[i])) continue;
            qsizetype fim = i + 1;
            while (linhas[fim].mid(7, 1) == u"3" && !Principal(linhas[fim])) ++fim;
            const QString segmento = linhas[i].mid(13, 1);
            const bool comD = std::any_of(linhas.begin() + i + 1, linhas.begin() + fim, [](const QString& c) { return c.mid(13, 1) == u"D"; });
            linhas.insert(fim, Complemento(linhas[i], u'Z'));
            if (segmento == u"A" && linhas[i + 1].mid(13, 1) == u"B" && !comD) linhas.insert(i + 2, Complemento(linhas[i], u'D'));
            depoisDe << segmento;
        }
        EXPECT_TRUE(depoisDe.contains(QStringLiteral("A")) && depoisDe.contains(QStringLiteral("J"))) << l.remessa;
        Reconta(linhas, a);
        EXPECT_FALSE(Le(l, Grava("AUTENTICADO.RET", linhas))) << l.remessa << ": " << ultimaRecusa.toStdString();
        EXPECT_EQ(Lidas(), lidas) << l.remessa;

        // One that follows no detail: right after the first lote header.
        linhas.insert(2, Complemento(linhas[2], u'Z'));
        Reconta(linhas, a);
        retorno.Escolhe(Grava("AUTENTICADO.RET", linhas));
        TF_Processar_Retorno* form = &retorno.Form;
        try {
            l.ler(form);
            ADD_FAILURE() << l.remessa << ": read";
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("a linha 3 é um segmento Z"))) << l.remessa << ": " << e.what();
        }
        EXPECT_TRUE(NadaAProcessar()) << l.remessa;
    }
}

// What DOS-era copy tools and transfer programs leave after the last line
// is passed over; anything else after the file trailer is refused, by its line.
TEST_F(RetornoMutadoTest, WhatATransferLeavesAfterTheTrailerIsPassedOverAndNothingElse) {
    const struct {
        const char* nome;
        QByteArray depois;
        int linhaRecusada;  // after the trailer; 0: read as the clean file
        const char* recusa = "a linha %1 vem depois do trailer do arquivo";  // %1: the line refused
    } casos[] = {
        {"a final 0x1A", "\x1A", 0},
        {"an empty line", "\r\n", 0},
        {"two empty lines", "\r\n\r\n", 0},
        {"a line of blanks", "          \r\n", 0},
        {"an empty line and a final 0x1A", "\r\n\x1A", 0},
        {"text", "FIM\r\n", 1},
        {"text after an empty line", "\r\nFIM\r\n", 2},
        {"a 0x1A that is not the last byte", "\x1A\r\n\r\n", 1, "há bytes 0x1A depois do trailer do arquivo, na linha %1"},
        {"three 0x1A", "\x1A\x1A\x1A", 1, "há bytes 0x1A depois do trailer do arquivo, na linha %1"},
        {"NUL padding", QByteArray(512, '\0'), 1, "há bytes 0x00 depois do trailer do arquivo, na linha %1"},
        {"NUL padding after a 0x1A", QByteArray("\x1A") + QByteArray(3, '\0'), 1,
         "há bytes 0x1A, 0x00 depois do trailer do arquivo, na linha %1"},
    };
    for (const TLeitorDemo& l : Leitores) {
        const QStringList linhas = Valido(l, TResposta::Pagamento);
        ASSERT_FALSE(Le(l, Caminho("VALIDO.RET"))) << l.remessa;
        const QStringList lidas = Lidas();
        const QByteArray limpo = Bytes(Caminho("VALIDO.RET"));
        for (const auto& c : casos) {
            const QString caminho = Caminho("TRANSFERIDO.RET");
            PoeBytes(caminho, limpo + c.depois);
            retorno.Escolhe(caminho);
            TF_Processar_Retorno* form = &retorno.Form;
            try {
                l.ler(form);
                EXPECT_EQ(c.linhaRecusada, 0) << l.remessa << ", " << c.nome << ": read";
                EXPECT_EQ(Lidas(), lidas) << l.remessa << ", " << c.nome;
            } catch (const EInOutError& e) {
                EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.recusa).arg(linhas.size() + c.linhaRecusada)))
                    << l.remessa << ", " << c.nome << ": " << e.what();
                EXPECT_TRUE(NadaAProcessar()) << l.remessa << ", " << c.nome;
            }
        }
    }
}

// What a transfer or an editor does to a file's line ends and edges is
// refused by its name, not as a line of another width.
TEST_F(RetornoMutadoTest, TheEndingsATransferDamagesAreNamedInTheRefusal) {
    const struct {
        const char* nome;
        std::function<QByteArray(QByteArray)> estraga;
        QString mensagem;  // %1: the last line
    } casos[] = {
        {"CR CR LF", [](QByteArray b) { return b.replace("\r\n", "\r\r\n"); },
         QStringLiteral("as linhas terminam com CR CR LF (um CR a mais): transfira o arquivo em modo binário")},
        {"a UTF-8 BOM", [](QByteArray b) { return b.prepend("\xEF\xBB\xBF"); },
         QStringLiteral("o arquivo começa com uma marca UTF-8 (BOM)")},
        {"a 0x1A stuck to the trailer", [](QByteArray b) { return b.chopped(2) + "\x1A"; },
         QStringLiteral("a linha %1 termina com o caractere 0x1A")},
    };
    for (const TLeitorDemo& l : Leitores) {
        const QStringList linhas = Valido(l, TResposta::Pagamento);
        const QByteArray limpo = Bytes(Caminho("VALIDO.RET"));
        for (const auto& c : casos) {
            const QString caminho = Caminho("TRANSFERIDO.RET");
            PoeBytes(caminho, c.estraga(limpo));
            ASSERT_TRUE(Le(l, caminho)) << l.remessa << ", " << c.nome << ": read";
            EXPECT_TRUE(ultimaRecusa.contains(c.mensagem.arg(linhas.size()))) << l.remessa << ", " << c.nome << ": "
                                                                              << ultimaRecusa.toStdString();
            EXPECT_TRUE(NadaAProcessar()) << l.remessa << ", " << c.nome;
        }
    }
}

// The file changes while the engine reads it, as when a transfer program
// still writes it: the reading is refused, or answers the very bytes it
// checked.
TEST_F(RetornoMutadoTest, AFileChangedWhileReadIsRefusedOrReadAsChecked) {
    const TLeitorDemo& brasil = Leitores[1];
    // Its lotes again and again, so that the file is read block by block,
    // its details answered a chunk of lookups (a thousand) at a time, and
    // the change lies past the first chunk.
    QStringList linhas = Valido(brasil, TResposta::Pagamento);
    const QStringList lotes = linhas.mid(1, linhas.size() - 2);
    while (linhas.size() < 6000) linhas = linhas.mid(0, linhas.size() - 1) + lotes + linhas.mid(linhas.size() - 1);
    Reconta(linhas, brasil.leitor().Arquivo);
    ASSERT_FALSE(Le(brasil, Grava("GRANDE.RET", linhas)));
    // Each answer's place, verdict and line; the file changes as the answer
    // numbered muda comes, past the bytes changed.
    const auto respostas = [](const QString& caminho, const std::function<void()>& muda, qsizetype quando) {
        QStringList vistas;
        LeRetorno(LeitorBrasil(), caminho, [&](const TRespostaRetorno& r) {
            if (vistas.size() == quando) muda();
            vistas << QStringLiteral("%1 %2 %3").arg(r.Id).arg(int(r.Veredito)).arg(r.Linha.Texto);
        });
        return vistas;
    };
    const QStringList lidas = respostas(Caminho("GRANDE.RET"), [] {}, -1);
    ASSERT_FALSE(lidas.isEmpty());
    const QByteArray limpo = Bytes(Caminho("GRANDE.RET"));
    ASSERT_GT(limpo.size(), 64 * 1024);
    // The first digit of the amount of the last A, its line's CR LF counted.
    qsizetype valor = limpo.size();
    do valor -= 242;
    while (limpo.mid(valor + 7, 1) != "3" || limpo.mid(valor + 13, 1) != "A");
    valor += 162;
    QByteArray outroValor = limpo;
    outroValor[valor] = outroValor[valor] == '9' ? '8' : '9';
    QByteArray letraNoValor = limpo;
    letraNoValor[valor] = 'O';
    const struct {
        const char* nome;
        std::function<void(const QString&)> muda;
        bool recusada;
    } casos[] = {
        {"appended to itself", [&](const QString& c) { PoeBytes(c, limpo + limpo); }, true},
        {"another return appended", [&](const QString& c) { PoeBytes(c, limpo + Bytes(Caminho("OUTRO.RET"))); }, true},
        {"rewritten in place, of the same size", [&](const QString& c) { PoeBytes(c, outroValor); }, true},
        {"rewritten in place with a damaged amount", [&](const QString& c) { PoeBytes(c, letraNoValor); }, true},
        {"cut short", [&](const QString& c) { PoeBytes(c, limpo.left(limpo.size() - 242)); }, true},
        {"rewritten with its own bytes", [&](const QString& c) { PoeBytes(c, limpo); }, false},
        {"renamed over", [&](const QString& c) {
             PoeBytes(Caminho("NOVO.RET"), limpo + limpo);
             ASSERT_EQ(::rename(QFile::encodeName(Caminho("NOVO.RET")).constData(), QFile::encodeName(c).constData()), 0);
         }, false},
    };
    Valido(Leitores[0], TResposta::Agendamento);
    ASSERT_TRUE(QFile::rename(Caminho("VALIDO.RET"), Caminho("OUTRO.RET")));
    for (const auto& c : casos) {
        const QString caminho = Caminho("MUDADO.RET");
        PoeBytes(caminho, limpo);
        try {
            EXPECT_EQ(respostas(caminho, [&] { c.muda(caminho); }, lidas.size() - 1), lidas) << c.nome;
            EXPECT_FALSE(c.recusada) << c.nome << ": read";
        } catch (const EInOutError& e) {
            EXPECT_TRUE(c.recusada) << c.nome << ": " << e.what();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("o arquivo mudou durante a leitura: leia-o de novo quando o banco terminar de enviá-lo")))
                << c.nome << ": " << e.what();
        }
    }
    // A change the reading has yet to reach is read as the file then is:
    // every answer is of the bytes checked, none of those before.
    const QString caminho = Caminho("MUDADO.RET");
    PoeBytes(caminho, limpo);
    PoeBytes(Caminho("OUTRO_VALOR.RET"), outroValor);
    const QStringList mudadas = respostas(caminho, [&] { PoeBytes(caminho, outroValor); }, 0);
    EXPECT_NE(mudadas, lidas);
    EXPECT_EQ(mudadas, respostas(Caminho("OUTRO_VALOR.RET"), [] {}, -1));
}

}  // namespace
