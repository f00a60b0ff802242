#!/usr/bin/python3
"""A chat client of our own for the dev server's chat service: signs the
opening with hashlib, logs in, joins the world channel, sends one message
and prints what each answer said as one JSON line. Exits non-zero on any
failure; every wait is bounded."""

import argparse
import asyncio
import glob
import hashlib
import importlib
import json
import os
import sys
import time

import websockets

MODULES = {}


def load_modules(folder):
    sys.path.insert(0, folder)
    for path in sorted(glob.glob(os.path.join(folder, "*_pb2.py"))):
        module = importlib.import_module(os.path.basename(path)[:-3])
        for name in module.DESCRIPTOR.message_types_by_name:
            MODULES[name] = getattr(module, name)


def md5(text):
    return hashlib.md5(text.encode("utf-8")).hexdigest()


def envelope(name, message, req_id):
    net = MODULES["NetMsg"]()
    net.msgId = name
    net.msgData = message.SerializeToString()
    net.reqId = req_id
    return net.SerializeToString()


async def receive(ws, name):
    """The next frame named `name`, skipping others."""
    while True:
        data = await asyncio.wait_for(ws.recv(), 5)
        net = MODULES["NetMsg"]()
        net.ParseFromString(data)
        if net.msgId == name:
            message = MODULES[name]()
            message.ParseFromString(net.msgData)
            return net, message


async def run(args):
    sign_time = str(int(time.time() * 1000))
    headers = [("appId", args.app_id), ("pf", "android"), ("roleId", args.role), ("serverId", "3"),
               ("appVersion", "1.0.0"), ("sdkVersion", "2.1.0"), ("requestId", "1"), ("signTime", sign_time),
               ("sign", md5(md5(args.app_id + args.role) + sign_time + args.secret))]
    async with websockets.connect(args.url, extra_headers=headers, open_timeout=5) as ws:
        _, login = await receive(ws, "LoginResultPush")
        join = MODULES["JoinChannelReq"]()
        want = join.joinReqList.add()
        want.channelType = 1
        want.channelId = "C%s_serverId_w1" % args.app_id
        await ws.send(envelope("JoinChannelReq", join, 5))
        joined_net, joined = await receive(ws, "JoinChannelRet")
        send = MODULES["SendMessageReq"]()
        send.commonPart.channelType = 1
        send.commonPart.channelId = want.channelId
        send.commonPart.content = "from python"
        await ws.send(envelope("SendMessageReq", send, 6))
        sent_net, sent = await receive(ws, "SendMessageRet")
        print(json.dumps({
            "login": login.result.success, "uid": login.uid,
            "joinReqId": joined_net.reqId, "joined": [r.channelId for r in joined.joinResultList if r.result.success],
            "sendReqId": sent_net.reqId, "sent": sent.result.success, "messageId": sent.serverPart.messageId,
        }), flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pb2", required=True)
    parser.add_argument("--url", required=True)
    parser.add_argument("--secret", required=True)
    parser.add_argument("--app-id", default="7")
    parser.add_argument("--role", default="51")
    args = parser.parse_args()
    load_modules(args.pb2)
    asyncio.run(run(args))


if __name__ == "__main__":
    main()
