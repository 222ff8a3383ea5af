#!/usr/bin/env python3
"""Hostile-client probes against a travo-server binary, measured the same way for any build.

usage: net_probe.py SERVER_BINARY [siege|chunked|chunked4|halfclose|framing|browser ...]

Each probe starts the binary on a fresh demo database, runs its requests over raw sockets and
prints one line: the probe, what came back, the wall time and the server's peak resident memory
(VmHWM). Only the standard library is used.
"""
import json
import os
import select
import socket
import subprocess
import sys
import tempfile
import threading
import time

PASSWORD = "probe-password"


class Server:
    def __init__(self, binary):
        self.folder = tempfile.mkdtemp(prefix="travo-probe-")
        env = dict(os.environ, TRAVO_DEMO_PASSWORD=PASSWORD)
        self.process = subprocess.Popen(
            [binary, "--db", os.path.join(self.folder, "p.db"), "--seed", "demo", "--port", "0"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        line = self.process.stdout.readline()
        self.port = int(line.rsplit(":", 1)[1])
        status, body = exchange(self.port, request("POST", "/session", json.dumps(
            {"userCode": "admin", "password": PASSWORD}), self.port))
        self.token = json.loads(body)["token"]

    def peak_mib(self):
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) // 1024
        return -1

    def stop(self):
        self.process.kill()
        self.process.wait()
        subprocess.run(["rm", "-rf", self.folder])


def request(method, path, body, port, token="", extra="", content_type="application/json"):
    head = f"{method} {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
    if content_type:
        head += f"Content-Type: {content_type}\r\n"
    if token:
        head += f"Authorization: Bearer {token}\r\n"
    data = body.encode()
    return (head + extra + f"Content-Length: {len(data)}\r\n\r\n").encode() + data


def query(sql):
    return json.dumps({"sql": sql, "pageNum": 0, "pageSize": 0})


def read_answer(sock, timeout):
    """Status and body of one Content-Length answer; (0, reason) on close or timeout."""
    sock.settimeout(timeout)
    data = b""
    try:
        while b"\r\n\r\n" not in data:
            chunk = sock.recv(65536)
            if not chunk:
                return 0, f"closed after {len(data)} bytes"
            data += chunk
        head, _, rest = data.partition(b"\r\n\r\n")
        length = 0
        for line in head.split(b"\r\n"):
            if line.lower().startswith(b"content-length:"):
                length = int(line.split(b":")[1])
        while len(rest) < length:
            chunk = sock.recv(65536)
            if not chunk:
                break
            rest += chunk
        return int(head.split(b" ")[1]), rest[:length].decode(errors="replace")
    except socket.timeout:
        return 0, f"no answer in {timeout} s"
    except ConnectionError as error:
        return 0, str(error)


def exchange(port, data, timeout=30):
    with socket.create_connection(("127.0.0.1", port)) as sock:
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        sock.sendall(data)
        return read_answer(sock, timeout)


def timed_query(server, timeout=120):
    start = time.monotonic()
    status, body = exchange(server.port, request("POST", "/VelmoraSelectServlet",
                                                 query("SELECT 1 N FROM DUAL"), server.port,
                                                 server.token), timeout)
    return status, time.monotonic() - start


def siege(server):
    quiet_status, quiet = timed_query(server)
    idle = [socket.create_connection(("127.0.0.1", server.port)) for _ in range(300)]
    slow = []
    for i in range(50):
        sock = socket.create_connection(("127.0.0.1", server.port))
        if i % 2:
            sock.sendall(f"POST /VelmoraSelectServlet HTTP/1.1\r\nHost: 127.0.0.1:{server.port}\r\n"
                         .encode())
        else:
            sock.sendall(request("POST", "/VelmoraSelectServlet", "", server.port, server.token)
                         .replace(b"Content-Length: 0", b"Content-Length: 100000"))
        slow.append((sock, b"X-Slow: 1\r\n" if i % 2 else b" "))
    stop = threading.Event()

    def drip():
        while not stop.wait(3):
            for sock, byte in slow:
                try:
                    sock.send(byte)
                except OSError:
                    pass
    dripper = threading.Thread(target=drip)
    dripper.start()
    time.sleep(1)
    status, besieged = timed_query(server)
    stop.set()
    dripper.join()
    for sock in idle + [s for s, _ in slow]:
        sock.close()
    return (f"quiet query {quiet_status} in {quiet * 1000:.1f} ms; with 300 idle + 50 slow "
            f"sockets {status} in {besieged * 1000:.1f} ms")


def chunked(server, mib=1000):
    sock = socket.create_connection(("127.0.0.1", server.port))
    sock.sendall((f"POST /VelmoraSelectServlet HTTP/1.1\r\nHost: 127.0.0.1:{server.port}\r\n"
                  f"Content-Type: application/json\r\nAuthorization: Bearer {server.token}\r\n"
                  "Transfer-Encoding: chunked\r\n\r\n").encode())
    piece = b"100000\r\n" + b" " * 0x100000 + b"\r\n"
    start = time.monotonic()
    sent = 0
    try:
        while sent < mib and not select.select([sock], [], [], 0)[0]:
            sock.sendall(piece)
            sent += 1
        if sent == mib:
            sock.sendall(b"0\r\n\r\n")
    except OSError:
        pass
    status, body = read_answer(sock, 120)
    took = time.monotonic() - start
    sock.close()
    return f"{status} {body[:60]!r} after {sent} MiB sent, {took:.2f} s"


def chunked4(server):
    outcomes = [None] * 4

    def upload(i):
        outcomes[i] = chunked(server)
    threads = [threading.Thread(target=upload, args=(i,)) for i in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return " | ".join(outcomes)


def halfclose(server):
    outcomes = []
    for round_ in range(3):
        post = json.dumps({"className": "com.business.admin.RuleManager",
                           "methodName": "insertUpdateOrgRule",
                           "params": [[["ORG_ID", "1295"], ["RULE_CODE", f"PROBE_{round_}"],
                                       ["RULE_VALUE", "1"], ["VALUE_TYPE", "S"],
                                       ["LAST_OPERATE", "1"]]]})
        with socket.create_connection(("127.0.0.1", server.port)) as sock:
            sock.sendall(request("POST", "/VelmoraServlet", post, server.port, server.token))
            sock.shutdown(socket.SHUT_WR)
            sock.settimeout(10)
            back = b""
            try:
                while chunk := sock.recv(65536):
                    back += chunk
            except OSError:
                pass
            outcomes.append(len(back))
    status, stored = exchange(server.port, request(
        "POST", "/VelmoraSelectServlet",
        query("SELECT COUNT(*) N FROM UNI_ORG_RULE WHERE RULE_CODE LIKE 'PROBE_%'"),
        server.port, server.token))
    return f"bytes back per round {outcomes}; rules stored {stored}"


def framing(server):
    body = query("SELECT 1 N FROM DUAL")
    base = request("POST", "/VelmoraSelectServlet", body, server.port, server.token)
    two_lengths = base.replace(b"Content-Length:", b"Content-Length: 3\r\nContent-Length:")
    te_and_length = base.replace(b"Content-Length:", b"Transfer-Encoding: chunked\r\nContent-Length:")
    pipelined = b"".join(request("POST", "/VelmoraSelectServlet", query(f"SELECT {i} N FROM DUAL"),
                                 server.port, server.token) for i in range(1, 4))
    results = [f"two lengths {exchange(server.port, two_lengths)[0]}",
               f"chunked with a length {exchange(server.port, te_and_length)[0]}"]
    with socket.create_connection(("127.0.0.1", server.port)) as sock:
        sock.sendall(pipelined)
        answers = [read_answer(sock, 10) for _ in range(3)]
    results.append("pipelined " + " ".join(f"{s}:{b[-12:]!r}" for s, b in answers))
    return "; ".join(results)


def browser(server):
    post = json.dumps({"className": "com.business.admin.RuleManager",
                       "methodName": "insertUpdateOrgRule",
                       "params": [[["ORG_ID", "1295"], ["RULE_CODE", "CSRF"], ["RULE_VALUE", "1"],
                                   ["VALUE_TYPE", "S"], ["LAST_OPERATE", "1"]]]})
    csrf = request("POST", "/VelmoraServlet", post, server.port, server.token,
                   extra="Origin: http://attacker.example\r\n", content_type="text/plain")
    rebound = request("POST", "/VelmoraSelectServlet", query("SELECT 1 N FROM DUAL"), server.port,
                      server.token).replace(f"Host: 127.0.0.1:{server.port}".encode(),
                                            f"Host: attacker.example:{server.port}".encode())
    return (f"text/plain with a foreign Origin {exchange(server.port, csrf)[0]}; "
            f"Host attacker.example {exchange(server.port, rebound)[0]}")


PROBES = {"siege": siege, "chunked": chunked, "chunked4": chunked4, "halfclose": halfclose, "framing": framing,
          "browser": browser}


def main():
    binary = sys.argv[1]
    for name in sys.argv[2:] or PROBES:
        server = Server(binary)
        try:
            start = time.monotonic()
            outcome = PROBES[name](server)
            print(f"{name}: {outcome}; {time.monotonic() - start:.2f} s in all; "
                  f"server peak {server.peak_mib()} MiB", flush=True)
        finally:
            server.stop()


if __name__ == "__main__":
    main()
