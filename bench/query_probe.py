#!/usr/bin/env python3
"""Costly-request probes against a travo-server binary, measured the same way for any build.

usage: query_probe.py SERVER_BINARY [answer|columns|like|inlist|biglist|decode|post ...]

Each probe starts the binary on a fresh demo database, signs in, sends its one request and
prints one line: the probe, the status and the start of the answer, the wall time and the
server's peak resident memory (VmHWM). Only the standard library is used.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

PASSWORD = "probe-password"


def query(sql, page_num=0, page_size=0):
    return "/VelmoraSelectServlet", {"sql": sql, "pageNum": page_num, "pageSize": page_size,
                                     "queryType": 2}


def nested_decode(depth):
    e = "ORG_ID"
    for _ in range(depth):
        e = "DECODE(" + e + "," + ",".join("'%d','%d'" % (i, i) for i in range(127)) + ")"
    return "SELECT " + e + " V FROM BAS_ORG"


# The demo seed has 303 organisations: a self-join gives 91,809 rows.
PROBES = {
    "answer": lambda: query("SELECT '" + "x" * 2000 + "' V FROM BAS_ORG a, BAS_ORG b", 1, 100000),
    "columns": lambda: query("SELECT " + ",".join(["1"] * 40000) + " FROM DUAL"),
    "like": lambda: query("SELECT COUNT(*) FROM DUAL WHERE '" + "a" * 1000000 + "' LIKE '%"
                          + "a" * 49990 + "b'"),
    "inlist": lambda: query("SELECT COUNT(*) FROM DUAL WHERE 1 IN ("
                            + ",".join(["1"] * 200000) + ")"),
    "biglist": lambda: query("SELECT COUNT(*) FROM DUAL WHERE 1 IN ("
                             + ",".join(["1"] * 1600000) + ")"),
    "decode": lambda: query(nested_decode(3)),
    "post": lambda: ("/VelmoraServlet", {
        "className": "com.business.admin.UniPrice",
        "methodName": "insertUpdatePrcUniPriceProduct",
        "params": [[["PRICE_ID", ""], ["UNION_ID", "X%d" % i], ["SALE_ORGID", "X"],
                    ["SEND_ORGID", "X"], ["PRODUCT_ID", "P%d" % i]] for i in range(60000)]}),
}


class Server:
    def __init__(self, binary):
        self.folder = tempfile.mkdtemp(prefix="travo-probe-")
        env = dict(os.environ, TRAVO_DEMO_PASSWORD=PASSWORD)
        self.process = subprocess.Popen(
            [binary, "--db", os.path.join(self.folder, "p.db"), "--seed", "demo", "--port", "0"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        line = self.process.stdout.readline()
        self.url = line.split()[-1].rstrip("/")
        status, body = self.post("/session", {"userCode": "admin", "password": PASSWORD})
        self.token = json.loads(body)["token"]

    def post(self, path, body, timeout=900):
        request = urllib.request.Request(self.url + path, data=json.dumps(body).encode(),
                                         method="POST",
                                         headers={"Content-Type": "application/json"})
        if getattr(self, "token", None):
            request.add_header("Authorization", "Bearer " + self.token)
        try:
            with urllib.request.urlopen(request, timeout=timeout) as reply:
                return reply.status, reply.read()
        except urllib.error.HTTPError as error:
            return error.code, error.read()

    def peak_mib(self):
        with open("/proc/%d/status" % self.process.pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) // 1024
        return -1

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
        shutil.rmtree(self.folder, ignore_errors=True)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    binary, names = sys.argv[1], sys.argv[2:] or list(PROBES)
    for name in names:
        server = Server(binary)
        try:
            path, body = PROBES[name]()
            started = time.time()
            status, answer = server.post(path, body)
            took = time.time() - started
            print("%-8s %d %6.2f s %6d MiB  %d bytes: %s" % (
                name, status, took, server.peak_mib(), len(answer),
                answer[:100].decode("utf-8", "replace")), flush=True)
        finally:
            server.stop()


if __name__ == "__main__":
    main()
