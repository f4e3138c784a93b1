# The benchmarks' reference file server: a minimal keep-alive HTTP/1.1 server on 127.0.0.1 that
# serves one file at every path with sendfile(2), without an HTTP library or a main loop (one
# thread per connection). "Range: bytes=FIRST-LAST" and "bytes=FIRST-" get 206 with the whole
# range, no range 200, a start past the end 416. Reading through it shows what the loopback
# connection and a client allow by themselves.
# Usage: python3 range_reference_server.py FILE   (prints the port, serves until ended)
import os
import socket
import sys
import threading

path = sys.argv[1]
size = os.stat(path).st_size
content_type = b"video/mp4" if path.lower().endswith(".mp4") else b"application/octet-stream"


def serve(connection):
    fd = os.open(path, os.O_RDONLY)
    try:
        connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        reader = connection.makefile("rb")
        while True:
            request = reader.readline()
            if not request:
                return
            method = request.split(b" ", 1)[0]
            first, last = None, size - 1
            while True:
                line = reader.readline()
                if line in (b"\r\n", b"\n", b""):
                    break
                if line.lower().startswith(b"range:"):
                    start, _, end = line.split(b"=", 1)[1].strip().partition(b"-")
                    first = int(start)
                    if end:
                        last = min(int(end), size - 1)
            if first is not None and first >= size:
                connection.sendall(b"HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */%d\r\nContent-Length: 0\r\n\r\n" % size)
                continue
            status = b"206 Partial Content" if first is not None else b"200 OK"
            first = first or 0
            head = b"HTTP/1.1 %s\r\nContent-Type: %s\r\nAccept-Ranges: bytes\r\nContent-Length: %d\r\n" % (status, content_type, last - first + 1)
            if status.startswith(b"206"):
                head += b"Content-Range: bytes %d-%d/%d\r\n" % (first, last, size)
            connection.sendall(head + b"\r\n")
            if method == b"HEAD":
                continue
            offset = first
            while offset <= last:
                sent = os.sendfile(connection.fileno(), fd, offset, last - offset + 1)
                if sent == 0:
                    return
                offset += sent
    except (BrokenPipeError, ConnectionResetError):
        pass
    finally:
        os.close(fd)
        connection.close()


listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(16)
print(listener.getsockname()[1], flush=True)
while True:
    client, _ = listener.accept()
    threading.Thread(target=serve, args=(client,), daemon=True).start()
