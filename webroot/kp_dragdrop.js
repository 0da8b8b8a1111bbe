/*
 * kp_dragdrop.js - dragging page elements with the mouse.
 *
 * What pages may rely on:
 *
 *   SET_DHTML(SCROLL, "id1", "id2", ...)
 *       Turns dragging on for the page.  SCROLL (optional, first) lets the
 *       window scroll while an element is dragged near its top or bottom
 *       edge.  The element ids that follow become draggable at once.
 *   dragAddElement(id)
 *       Makes the element with that id draggable; returns its drag object
 *       (null when there is no such element).  Adding an id twice gives the
 *       same object.
 *   dragCurrent
 *       The drag object being dragged, null when none is.  Its fields:
 *         id      the element's id
 *         div     the element
 *         x, y    page position of the element's top left corner, pixels
 *         w, h    the element's width and height, pixels
 *       and its methods:
 *         moveTo(x, y)    moves the element so that its top left corner is
 *                         at page position x, y (a statically placed
 *                         element becomes relatively placed)
 *         raise()         puts the element in front of every other one
 *         setCursor(s)    sets the element's mouse cursor (a CSS cursor)
 *   dragElementAt(x, y)
 *       The drag object, other than dragCurrent, whose box holds the page
 *       point x, y (the front-most one), or null.
 *   dragObject(id)
 *       The drag object of an element id, or null.
 *   dragBoxOf(element)
 *       { x, y, w, h }: the page box of any element.
 *
 *   Callbacks the page may define (each is called only when it exists):
 *       my_PickFunc()   the mouse went down on a draggable element
 *       my_DragFunc()   the mouse moved while an element is dragged
 *       my_DropFunc()   the mouse went up; dragCurrent is null afterwards
 *   dragCurrent is set during each of them, with x and y brought up to
 *   date before the call.
 */

var SCROLL = "kp_dragdrop_scroll";
var dragCurrent = null;

var dragObjects = [];
var dragScroll = false;
var dragTopZ = 1000;
var dragGrab = null;   // pointer position relative to the dragged element

function dragBoxOf(oElement)
{
	var oRect = oElement.getBoundingClientRect();
	var nScrollX = window.pageXOffset || document.documentElement.scrollLeft || 0;
	var nScrollY = window.pageYOffset || document.documentElement.scrollTop || 0;
	return { x: oRect.left + nScrollX, y: oRect.top + nScrollY, w: oRect.width, h: oRect.height };
}

function DragObject(oElement)
{
	this.id = oElement.id;
	this.div = oElement;
	this.x = 0;
	this.y = 0;
	this.w = 0;
	this.h = 0;
	this.update();
	this.setCursor("move");
}

// Reads the element's page box into x, y, w and h.
DragObject.prototype.update = function()
{
	var oBox = dragBoxOf(this.div);
	this.x = oBox.x;
	this.y = oBox.y;
	this.w = oBox.w;
	this.h = oBox.h;
};

DragObject.prototype.moveTo = function(x, y)
{
	this.update();
	var oStyle = window.getComputedStyle(this.div);
	var nLeft, nTop;
	if (oStyle.position == "static")
	{
		this.div.style.position = "relative";
		nLeft = 0;
		nTop = 0;
	}
	else
	{
		nLeft = parseFloat(oStyle.left);
		nTop = parseFloat(oStyle.top);
		if (isNaN(nLeft))
			nLeft = oStyle.position == "relative" ? 0 : this.div.offsetLeft;
		if (isNaN(nTop))
			nTop = oStyle.position == "relative" ? 0 : this.div.offsetTop;
	}
	this.div.style.left = (nLeft + x - this.x) + "px";
	this.div.style.top = (nTop + y - this.y) + "px";
	this.x = x;
	this.y = y;
};

DragObject.prototype.raise = function()
{
	dragTopZ++;
	this.div.style.zIndex = dragTopZ;
};

DragObject.prototype.setCursor = function(szCursor)
{
	this.div.style.cursor = szCursor;
};

function dragObject(szId)
{
	for (var i = 0; i < dragObjects.length; i++)
		if (dragObjects[i].id == szId)
			return dragObjects[i];
	return null;
}

function dragAddElement(szId)
{
	var oFound = dragObject(szId);
	if (oFound != null)
		return oFound;
	var oElement = document.getElementById(szId);
	if (oElement == null)
		return null;
	var oDrag = new DragObject(oElement);
	dragObjects.push(oDrag);
	return oDrag;
}

function dragElementAt(x, y)
{
	var oBest = null;
	var nBestZ = -1;
	for (var i = 0; i < dragObjects.length; i++)
	{
		var oDrag = dragObjects[i];
		if (oDrag == dragCurrent || oDrag.div.offsetParent == null)
			continue;   // the dragged one, or not shown
		var oBox = dragBoxOf(oDrag.div);
		if (x < oBox.x || x >= oBox.x + oBox.w || y < oBox.y || y >= oBox.y + oBox.h)
			continue;
		var nZ = parseInt(oDrag.div.style.zIndex, 10) || 0;
		if (nZ >= nBestZ)
		{
			oBest = oDrag;
			nBestZ = nZ;
		}
	}
	return oBest;
}

function dragCall(szName)
{
	if (typeof window[szName] == "function")
		window[szName]();
}

// The draggable element that holds the event's target, or null.
function dragFind(oTarget)
{
	for (var oNode = oTarget; oNode != null && oNode != document; oNode = oNode.parentNode)
	{
		if (!oNode.id)
			continue;
		var oDrag = dragObject(oNode.id);
		if (oDrag != null && oDrag.div == oNode)
			return oDrag;
	}
	return null;
}

function dragOnDown(e)
{
	if (e.button != 0 || dragCurrent != null)
		return;
	var oDrag = dragFind(e.target);
	if (oDrag == null)
		return;
	var szTag = e.target.tagName;
	if (szTag == "INPUT" || szTag == "SELECT" || szTag == "TEXTAREA" || szTag == "BUTTON")
		return;   // controls inside a draggable keep working
	e.preventDefault();
	oDrag.update();
	dragGrab = { x: e.pageX - oDrag.x, y: e.pageY - oDrag.y };
	dragCurrent = oDrag;
	dragCall("my_PickFunc");
}

function dragOnMove(e)
{
	if (dragCurrent == null)
		return;
	e.preventDefault();
	dragCurrent.moveTo(e.pageX - dragGrab.x, e.pageY - dragGrab.y);
	if (dragScroll)
	{
		var nEdge = 30;
		if (e.clientY < nEdge)
			window.scrollBy(0, -10);
		else if (e.clientY > window.innerHeight - nEdge)
			window.scrollBy(0, 10);
	}
	dragCall("my_DragFunc");
}

function dragOnUp(e)
{
	if (dragCurrent == null)
		return;
	dragCurrent.moveTo(e.pageX - dragGrab.x, e.pageY - dragGrab.y);
	dragCall("my_DropFunc");
	dragCurrent = null;
	dragGrab = null;
}

function SET_DHTML()
{
	for (var i = 0; i < arguments.length; i++)
	{
		if (arguments[i] == SCROLL)
			dragScroll = true;
		else
			dragAddElement(arguments[i]);
	}
	if (!SET_DHTML.bListening)
	{
		document.addEventListener("mousedown", dragOnDown, false);
		document.addEventListener("mousemove", dragOnMove, false);
		document.addEventListener("mouseup", dragOnUp, false);
		SET_DHTML.bListening = true;
	}
}
