#!/usr/bin/python3
"""Loopback SMTP server for the mail tests (aiosmtpd).

Prints "PORT <n>" once listening on 127.0.0.1. Each accepted message is
written to MAILDIR as <n>.eml with <n>.json (envelope sender and recipients).
"""
import argparse
import asyncio
import json
import logging
import os
import ssl
import sys
import warnings

warnings.simplefilter("ignore")
logging.getLogger("mail.log").setLevel(logging.CRITICAL)

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--maildir", required=True)
    p.add_argument("--tls", choices=["none", "starttls", "implicit"], default="none")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--auth", help="user:password required before MAIL")
    p.add_argument("--refuse", action="append", default=[], help="recipient answered 550")
    a = p.parse_args()

    ctx = None
    if a.tls != "none":
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(a.cert, a.key)

    counter = {"n": 0}

    class Handler:
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if address in a.refuse:
                return "550 5.1.1 <%s>: Recipient address rejected" % address
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            counter["n"] += 1
            base = os.path.join(a.maildir, str(counter["n"]))
            with open(base + ".eml.part", "wb") as f:
                f.write(envelope.original_content)
            with open(base + ".json", "w") as f:
                json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos}, f)
            os.rename(base + ".eml.part", base + ".eml")
            return "250 Message accepted"

    def authenticator(server, session, envelope, mechanism, auth_data):
        user, _, password = a.auth.partition(":")
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == user.encode()
              and auth_data.password == password.encode())
        return AuthResult(success=ok, handled=False)

    def factory():
        kw = dict(hostname="localhost", enable_SMTPUTF8=True)
        if a.tls == "starttls":
            kw["tls_context"] = ctx
        if a.auth:
            kw.update(authenticator=authenticator, auth_required=True, auth_require_tls=False)
        return SMTP(Handler(), **kw)

    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(
        loop.create_server(factory, "127.0.0.1", 0, ssl=ctx if a.tls == "implicit" else None))
    print("PORT", server.sockets[0].getsockname()[1], flush=True)
    # Ends when the test closes our standard input.
    loop.add_reader(sys.stdin.fileno(), loop.stop)
    loop.run_forever()


if __name__ == "__main__":
    main()
