#include "web/PdfOutline.h"

#include "platform/Exception.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QSaveFile>
#include <QString>

#include <exception>
#include <memory>

namespace web {

namespace {

void writeWhole(const std::string& FileName, const unsigned char* Data, std::size_t Size) {
    QSaveFile Out(QString::fromStdString(FileName));
    if (!Out.open(QIODevice::WriteOnly) ||
        Out.write(reinterpret_cast<const char*>(Data), static_cast<qint64>(Size)) !=
            static_cast<qint64>(Size) ||
        !Out.commit())
        throw platform::EStreamError("Cannot write " + FileName + ": " +
                                     Out.errorString().toStdString());
}

// Runs a piece of PDF work, turning the library's errors into ours.
template <class Work> auto guarded(const std::string& FileName, Work&& W) {
    try {
        return W();
    } catch (const platform::Exception&) {
        throw;
    } catch (const std::exception& E) {
        throw platform::EStreamError("Cannot add the outline to " + FileName + ": " + E.what());
    }
}

} // namespace

void AddPdfOutline(const std::string& PdfFile, const std::vector<TOutlineItem>& Items) {
    guarded(PdfFile, [&] {
        QPDF Pdf;
        Pdf.setSuppressWarnings(true);
        Pdf.processFile(PdfFile.c_str());
        const std::vector<QPDFPageObjectHelper> Pages = QPDFPageDocumentHelper(Pdf).getAllPages();
        QPDFObjectHandle Outlines =
            Pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines /Count 0 >>"));
        QPDFObjectHandle Previous;
        for (const TOutlineItem& Item : Items) {
            if (Item.Page < 0 || static_cast<std::size_t>(Item.Page) >= Pages.size())
                throw platform::EStreamError("The outline of " + PdfFile + " names page " +
                                             std::to_string(Item.Page + 1) + " of " +
                                             std::to_string(Pages.size()));
            QPDFObjectHandle Entry = Pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            Entry.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(Item.Title));
            Entry.replaceKey("/Parent", Outlines);
            QPDFObjectHandle Dest = QPDFObjectHandle::newArray();
            Dest.appendItem(Pages[Item.Page].getObjectHandle());
            Dest.appendItem(QPDFObjectHandle::newName("/Fit"));
            Entry.replaceKey("/Dest", Dest);
            if (Previous.isInitialized()) {
                Entry.replaceKey("/Prev", Previous);
                Previous.replaceKey("/Next", Entry);
            } else {
                Outlines.replaceKey("/First", Entry);
            }
            Outlines.replaceKey("/Last", Entry);
            Previous = Entry;
        }
        Outlines.replaceKey("/Count",
                            QPDFObjectHandle::newInteger(static_cast<long long>(Items.size())));
        QPDFObjectHandle Root = Pdf.getRoot();
        if (Items.empty())
            Root.removeKey("/Outlines");
        else
            Root.replaceKey("/Outlines", Outlines);

        QPDFWriter Writer(Pdf);
        Writer.setOutputMemory();
        Writer.write();
        const std::shared_ptr<Buffer> Bytes = Writer.getBufferSharedPointer();
        writeWhole(PdfFile, Bytes->getBuffer(), Bytes->getSize());
    });
}

std::vector<TOutlineItem> ReadPdfOutline(const std::string& PdfFile) {
    return guarded(PdfFile, [&] {
        QPDF Pdf;
        Pdf.setSuppressWarnings(true);
        Pdf.processFile(PdfFile.c_str());
        const std::vector<QPDFPageObjectHelper> Pages = QPDFPageDocumentHelper(Pdf).getAllPages();
        QPDFOutlineDocumentHelper Outline(Pdf);
        std::vector<TOutlineItem> Items;
        for (QPDFOutlineObjectHelper& Entry : Outline.getTopLevelOutlines()) {
            TOutlineItem Item{Entry.getTitle(), -1};
            const QPDFObjectHandle Page = Entry.getDestPage();
            for (std::size_t I = 0; I < Pages.size(); ++I)
                if (Pages[I].getObjectHandle().getObjGen() == Page.getObjGen())
                    Item.Page = static_cast<int>(I);
            Items.push_back(std::move(Item));
        }
        return Items;
    });
}

} // namespace web
