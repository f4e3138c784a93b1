# A minimal keep-alive HTTP/1.1 server for the shell benchmark: answers each
# "Range: bytes=FIRST-LAST" request on one connection with 206 and sendfile(2), without an
# HTTP library or a main loop. Reading through it shows what the loopback connection and the
# benchmark's client allow by themselves. Usage: python3 range_reference_server.py FILE
# (prints the port, serves one connection, then ends).
import os
import socket
import sys

fd = os.open(sys.argv[1], os.O_RDONLY)
size = os.fstat(fd).st_size
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
print(listener.getsockname()[1], flush=True)
connection, _ = listener.accept()
connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
reader = connection.makefile("rb")
while reader.readline():
    first = last = 0
    while True:
        line = reader.readline()
        if line in (b"\r\n", b""):
            break
        if line.lower().startswith(b"range:"):
            first, last = (int(part) for part in line.split(b"=", 1)[1].strip().split(b"-"))
    last = min(last, size - 1)
    connection.sendall(
        b"HTTP/1.1 206 Partial Content\r\nContent-Length: %d\r\nContent-Range: bytes %d-%d/%d\r\n\r\n"
        % (last - first + 1, first, last, size)
    )
    offset = first
    while offset <= last:
        offset += os.sendfile(connection.fileno(), fd, offset, last - offset + 1)
