#include "FileTransferRequest.h"
#include "FuzzTarget.h"

// The head of a show-file transfer stream: the request and what follows it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray head(reinterpret_cast<const char*>(data), int(size));
    const FileTransferRequest request = FileTransferRequest::Parse(head);
    if (request.kind == FileTransferRequest::eLoad || request.kind == FileTransferRequest::eSave) {
        if (request.length <= 0 || request.length > head.size() || request.size < 0 ||
            request.size > FileTransferRequest::cMaxSize || request.name.isEmpty() ||
            request.name.contains(QStringLiteral(", ")))
            __builtin_trap();
        // The request alone reads as the same request.
        const FileTransferRequest alone = FileTransferRequest::Parse(head.left(request.length));
        if (alone.kind != request.kind || alone.name != request.name || alone.size != request.size ||
            alone.length != request.length)
            __builtin_trap();
    }
    return 0;
}
