/*
 * Reads and writes the text request that opens a transfer. Parse is given everything received so
 * far and starts from the beginning on each call, so it keeps no state: it returns eIncomplete
 * while the bytes could still become a request and eRefused once they cannot. LoadRequest and
 * SaveRequest build the same form and do not check the name.
 */
#include "FileTransferRequest.h"

namespace
{
const QByteArray cLoad = QByteArrayLiteral("Load, ");
const QByteArray cSave = QByteArrayLiteral("Save, ");
const QByteArray cComma = QByteArrayLiteral(", ");
// More digits than this cannot be a size below the bound.
const int cMaxDigits = 10;

FileTransferRequest Refused()
{
    FileTransferRequest request;
    request.kind = FileTransferRequest::eRefused;
    return request;
}
}  // namespace

FileTransferRequest FileTransferRequest::Parse(const QByteArray& head)
{
    // Both command words are six bytes long, so one length serves for either.
    const int command = cLoad.size();
    if (head.size() < command) {
        // "Sav" may still become a request, "Sax" cannot. An empty head counts as incomplete.
        if (cLoad.startsWith(head) || cSave.startsWith(head))
            return FileTransferRequest();
        return Refused();
    }
    const QByteArray word = head.left(command);
    if (word != cLoad && word != cSave)
        return Refused();

    const int comma = head.indexOf(cComma, command);
    // The extra 1 leaves room for a 255-byte name whose comma has arrived without its space.
    if (comma < 0) {
        // A name never holds ", ": without it the name is still arriving.
        return head.size() - command > cMaxNameLength + 1 ? Refused() : FileTransferRequest();
    }
    const QByteArray name = head.mid(command, comma - command);
    if (name.isEmpty() || name.size() > cMaxNameLength || name.contains('\0'))
        return Refused();

    const int digitsStart = comma + cComma.size();
    int end = digitsStart;
    while (end < head.size() && head.at(end) >= '0' && head.at(end) <= '9')
        ++end;
    const int digits = end - digitsStart;
    if (digits > cMaxDigits)
        return Refused();
    // Nothing after the separator means the size is still to come; any other character there is
    // refused.
    if (digits == 0)
        return end == head.size() ? FileTransferRequest() : Refused();

    FileTransferRequest request;
    request.kind = word == cLoad ? eLoad : eSave;
    request.name = QString::fromLatin1(name);
    request.size = head.mid(digitsStart, digits).toLongLong();
    // For "Save, a.kvt, 1500" the digits start at 13 and end at 17, so file data begins at byte
    // 17.
    request.length = end;
    if (request.size > cMaxSize)
        return Refused();
    // A Load carries nothing after its request.
    if (request.kind == eLoad && end != head.size())
        return Refused();
    return request;
}

QByteArray FileTransferRequest::LoadRequest(const QString& name)
{
    return cLoad + name.toLatin1() + cComma + '0';
}

QByteArray FileTransferRequest::SaveRequest(const QString& name, qint64 size)
{
    return cSave + name.toLatin1() + cComma + QByteArray::number(size);
}
